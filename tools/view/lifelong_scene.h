// What the viewer plays of a lifelong run: the problem's map and the log's
// executed steps, coded compactly for the page, with the events that change
// what a robot does and the checker's verdict on the log. Building fails, with
// one sentence, only when the log cannot be drawn on the problem's map (its
// size, its robots or a cell off the map); a log that breaks a rule of motion
// is drawn, and its verdict says what it breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "checker/lifelong_log.h"
#include "documents/competition.h"

// A robot's step, one of 16 codes: move + 5 * package, where move is 0 stay,
// 1 up, 2 down, 3 left, 4 right, and package is 0 unmoved, 1 pushed the same
// way as the robot, 2 placed anew (appeared, gone or moved otherwise). Code 15
// is a robot that did not make one of these moves. For codes 10 and above the
// robot's and its package's cells after the step are listed as a jump.
enum : uint8_t { MOVES = 5, PLACED_ANEW = 10, JUMPED = 15 };

struct LifelongJump {
  size_t step = 0;
  size_t robot = 0;
  int32_t robot_cell = 0;
  int32_t package_cell = -1;
};

enum class LifelongEventKind : uint8_t { Assigned = 0, Appeared = 1, Delivered = 2, Visited = 3 };

struct LifelongSceneEvent {
  size_t step = 0;
  LifelongEventKind kind = LifelongEventKind::Assigned;
  int32_t task = 0;
  int32_t robot = 0;
};

struct LifelongScene {
  CompetitionMap map;
  size_t robots = 0;
  size_t last_step = 0;
  std::vector<int32_t> first;                          // step 0: robot cell, package cell (-1 none) of each robot
  std::vector<uint8_t> codes;                          // robot by robot, its codes of steps 1 to last_step
  std::vector<LifelongJump> jumps;                     // by step, then robot
  std::vector<LifelongSceneEvent> events;              // assignments, appearances and finishes, in the log's order
  std::map<int32_t, std::vector<int32_t>> task_cells;  // the cells of every task given to a robot
  std::string verdict;                                 // "valid: ..." or "invalid: ..."
};

std::variant<LifelongScene, std::string> build_lifelong_scene(const CompetitionProblem& problem,
                                                              const LifelongLogDocument& log);

// The map as lengths of runs of free and blocked cells in row-major order,
// free first (so a map that starts blocked starts with 0), each in 7-bit
// groups, low group first, the high bit set on all but the last.
std::vector<uint8_t> map_runs(const CompetitionMap& map);

std::string base64(const std::vector<uint8_t>& bytes);
