// The exact moves of one robot alone on a map from every (robot cell, package
// cell) pair to a state with its package on one goal: a breadth-first search
// backwards from every pair with the package on the goal. One byte a pair;
// longer distances are held as PAIR_MOVES_CAP, which keeps them lower bounds.
// The planner's pair tables and the fleet's state tables are this search.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr uint8_t PAIR_MOVES_UNREACHABLE = 0xFF;
inline constexpr uint8_t PAIR_MOVES_CAP = 0xFE;

// The search packs a cell number into 16 bits.
inline constexpr int32_t PAIR_MOVES_MOST_CELLS = 0xFFFF;

// A map as the search reads it: `cells` cells numbered from 0, four
// neighbours per cell in the order up, down, left, right (-1 where the
// neighbour is not free), and per cell whether a robot may stand there.
struct PairMovesMap {
  int32_t cells = 0;
  const int32_t* neighbours = nullptr;
  const uint8_t* free = nullptr;
};

// Fills `steps` with cells * cells entries, package cell * cells + robot cell,
// for a goal of at most PAIR_MOVES_MOST_CELLS cells; `queue` is working
// storage. `halted`, when set, is asked every 1024 states: the search ends
// when it says so, and returns false with `steps` unfinished.
bool fill_pair_moves(std::vector<uint8_t>& steps, std::vector<uint32_t>& queue, const PairMovesMap& map, int32_t goal,
                     const std::function<bool()>& halted = {});
