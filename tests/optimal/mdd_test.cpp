// The summary of a robot's cheapest paths against every such path found here
// layer by layer: at each time, the cells it reports held are exactly those
// every cheapest path holds then, and a move is reported exactly where every
// cheapest path is in one state before and after it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "one_robot_layers.h"
#include "optimal/mdd.h"

namespace {

using State = PairState;

// Per time up to the lowest cost, the states some cheapest path holds then
// (empty when no path of at most `most` moves exists).
std::vector<std::set<State>> cheapest_layers(const Layout& layout, const std::vector<Place>& forbidden, int32_t most) {
  const CellMap map = map_of(layout.rows);
  // Either body on the cell breaks the rule, so a forbidden place binds robot and package alike.
  auto allowed = [&](State at, int32_t time) {
    for (const Place& place : forbidden)
      if (place.time == time && holds_place(map, at, place)) return false;
    return true;
  };
  // A path may end only where its state can rest for good. The forbidden places below lie at times
  // up to 3, so looking ahead to time 63 covers them all.
  auto ends = [&](State at, int32_t time) {
    if (at.second != map_cell(map, layout.goal)) return false;
    for (int32_t later = time; later < 64; ++later)
      if (!allowed(at, later)) return false;
    return true;
  };
  // `time` is when the state is left; places are checked at `time + 1`, when the move arrives.
  auto moves_of = [&](State at, int32_t time) {
    std::vector<State> kept;
    for (const State& move : pair_moves(map, at))
      if (allowed(move, time + 1)) kept.push_back(move);
    return kept;
  };
  std::vector<std::set<State>> layers{{{map_cell(map, layout.start), map_cell(map, layout.package)}}};
  while (true) {
    const auto time = static_cast<int32_t>(layers.size()) - 1;
    std::set<State> last;
    for (const State& at : layers.back())
      if (ends(at, time)) last.insert(at);
    // The first layer with an ending state fixes the lowest cost. Its other states are dropped, or
    // the backward pass would keep paths that miss the goal.
    if (!last.empty()) {
      layers.back() = last;
      break;
    }
    if (time == most) return {};
    std::set<State> next;
    for (const State& at : layers.back())
      for (const State& move : moves_of(at, time)) next.insert(move);
    layers.push_back(next);
  }
  // Forward layers also hold states that lead to no cheapest end. Going from late to early, a
  // state stays only if a move of it lands in the next layer, which must already be cut down. A
  // lowest cost of 0 leaves one layer and skips the loop.
  for (auto time = static_cast<int32_t>(layers.size()) - 2; time >= 0; --time) {
    std::set<State> kept;
    for (const State& at : layers[static_cast<size_t>(time)])
      for (const State& move : moves_of(at, time))
        if (layers[static_cast<size_t>(time) + 1].count(move)) kept.insert(at);
    layers[static_cast<size_t>(time)] = kept;
  }
  return layers;
}

TEST(CheapestPathsSummary, HoldsWhatEveryCheapestPathHolds) {
  const Layout open_room{{".....", ".....", "....."}, {1, 0}, {1, 1}, {1, 4}};
  const Layout corridor{{"......"}, {0, 0}, {0, 1}, {0, 5}};
  const Layout walled{{".....", ".#.#.", "....."}, {0, 0}, {0, 1}, {0, 4}};
  const Layout turn{{"....", "....", "...."}, {0, 0}, {1, 1}, {2, 3}};
  struct Case {
    const char* name;
    Layout layout;
    std::vector<Place> forbidden;
  };
  const Case cases[] = {
      {"one straight push", open_room, {}},
      {"a one-wide corridor", corridor, {}},
      {"a corridor with a wait forced", corridor, {{2, 0, 3}}},
      {"around a wall", walled, {}},
      {"a forbidden cell on the way", open_room, {{2, 1, 3}}},
      {"a push round a corner", turn, {}},
      {"a corner with the straight way forbidden", turn, {{1, 1, 2}, {3, 2, 2}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    OneRobotInputs inputs;
    fill_inputs(inputs, one.layout, {}, one.forbidden);
    const CellMap& map = inputs.map;
    const OptimalGrid& grid = inputs.grid;
    const std::vector<std::set<State>> layers = cheapest_layers(one.layout, one.forbidden, 40);
    ASSERT_FALSE(layers.empty());
    const auto cost = static_cast<int32_t>(layers.size()) - 1;
    const auto summary = summarize_cheapest_paths(grid, inputs.job, inputs.table, cost, 1 << 20, {});
    ASSERT_TRUE(summary.has_value());
    ASSERT_EQ(summary->levels.size(), layers.size());
    // The layers use map cells and the summary the solver's own numbers, so a cell goes through
    // its row and column.
    auto number = [&](int32_t cell) { return optimal_cell_number(grid, {cell / map.width, cell % map.width}); };
    for (int32_t time = 0; time <= cost; ++time) {
      const std::set<State>& layer = layers[static_cast<size_t>(time)];
      for (int32_t cell = 0; cell < map.width * map.height; ++cell) {
        if (!map.free[static_cast<size_t>(cell)]) continue;
        bool every = true;
        // Different bodies may hold the cell on different paths. In the corridor with a forced
        // wait, time 1 has robot and package on columns 0 and 1, or on 1 and 2: column 1 is held
        // by the package in one and the robot in the other, so it counts.
        for (const State& at : layer) every = every && (at.first == cell || at.second == cell);
        EXPECT_EQ(summary->holds_cell(time, number(cell)), every) << "cell " << cell << " at " << time;
      }
      // The move of `time` leads from the layer before into this one, so time 0 has none.
      if (time == 0) continue;
      const std::set<State>& before = layers[static_cast<size_t>(time) - 1];
      for (int32_t cell = 0; cell < map.width * map.height; ++cell) {
        if (!map.free[static_cast<size_t>(cell)]) continue;
        for (int32_t direction = 0; direction < 4; ++direction) {
          const int32_t to = grid.next[static_cast<size_t>(number(cell))][static_cast<size_t>(direction)];
          bool made = before.size() == 1 && layer.size() == 1 && to != OPTIMAL_NO_CELL;
          // A push moves both bodies, and each counts from its own cell: the corridor's first push
          // is a move from column 0 (robot) and one from column 1 (package).
          if (made) {
            const State from = *before.begin(), after = *layer.begin();
            made = (number(from.first) == number(cell) && number(after.first) == to) ||
                   (number(from.second) == number(cell) && number(after.second) == to && from.second != after.second);
          }
          EXPECT_EQ(summary->makes_move(time, number(cell), direction), made)
              << "from " << cell << " direction " << direction << " at " << time;
        }
      }
    }
  }
}

}  // namespace
