// What each of the planner's engines promises, checked engine against engine
// on random calls: the layered sweep finds the arrival time that the
// earliest-arrival search finds and that the push search's path takes; the
// path choice returns the push search's path; the push search returns the
// same path with the arrival as its limit as with the horizon, and with push
// distances alone as with pair distances; and the same answers hold for the
// reference planner. Then the containers the searches rely on: the
// constraint index, the generated-state sets and the side groups.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/random.h"
#include "planner/constraint_index.h"
#include "planner/earliest_arrival.h"
#include "planner/generated_states.h"
#include "planner/grid_index.h"
#include "planner/layered_path.h"
#include "planner/layered_reach.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/push_distances.h"
#include "planner/push_search.h"
#include "planner/side_groups.h"
#include "planner/state_set.h"
#include "planner/workspace.h"
#include "planner_fixtures.h"
#include "reference_planner.h"

namespace {

int32_t draw(SplitMix64& random, int32_t low, int32_t high) {
  return low + static_cast<int32_t>(random.below(static_cast<uint64_t>(high - low + 1)));
}

CellMap random_map(SplitMix64& random, int32_t height, int32_t width, int blocked_percent) {
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  for (std::string& row : rows)
    for (char& cell : row)
      if (draw(random, 0, 99) < blocked_percent) cell = '#';
  return map_of(rows);
}

Cell random_free_cell(SplitMix64& random, const CellMap& map) {
  for (;;) {
    const Cell cell{draw(random, 0, map.height - 1), draw(random, 0, map.width - 1)};
    if (is_free(map, cell)) return cell;
  }
}

// One push call: a map with at least three free cells, distinct start,
// package and goal, and constraints drawn near the free path so that they bite.
struct Call {
  CellMap map;
  Task task;
  std::vector<Constraint> constraints;
};

std::optional<Call> random_call(SplitMix64& random) {
  Call call{random_map(random, draw(random, 2, 7), draw(random, 2, 7), draw(random, 0, 3) * 10), {}, {}};
  int free_cells = 0;
  for (const uint8_t cell : call.map.free) free_cells += cell;
  if (free_cells < 3) return std::nullopt;
  call.task.start = random_free_cell(random, call.map);
  do call.task.package = random_free_cell(random, call.map);
  while (*call.task.package == call.task.start);
  do call.task.goal = random_free_cell(random, call.map);
  while (call.task.goal == call.task.start || call.task.goal == *call.task.package);
  const std::optional<Path> free_path =
      reference_solve(call.map, call.task.start, call.task.package, call.task.goal, {});
  const int count = draw(random, 0, 8);
  for (int i = 0; i < count; ++i) {
    const int32_t time = draw(random, 1, free_path ? static_cast<int32_t>(free_path->size()) + 2 : 12);
    const Cell cell = free_path && time < static_cast<int32_t>(free_path->size()) && draw(random, 0, 1) == 0
                          ? (*free_path)[static_cast<size_t>(time)].robot_cell
                          : random_free_cell(random, call.map);
    if (draw(random, 0, 2) > 0) {
      call.constraints.push_back(vertex_constraint(time, cell));
    } else {
      const int32_t rows[] = {-1, 1, 0, 0};
      const int32_t columns[] = {0, 0, -1, 1};
      const int d = draw(random, 0, 3);
      call.constraints.push_back(edge_constraint(time, cell, {cell.row + rows[d], cell.column + columns[d]}));
    }
  }
  return call;
}

// About a third of the constraints, as a set grown from them would have had before.
std::vector<Constraint> random_subset(SplitMix64& random, const std::vector<Constraint>& constraints) {
  std::vector<Constraint> fewer;
  for (const Constraint& constraint : constraints)
    if (draw(random, 0, 2) == 0) fewer.push_back(constraint);
  return fewer;
}

std::string describe(const Call& call) {
  return describe_call(call.map, call.task.start, call.task.package, call.task.goal, call.constraints);
}

// The engines of one call, run one by one on one workspace as the planner
// runs them, with no caps, so that each gives its full answer.
struct EngineAnswers {
  Reach reach;
  std::optional<Path> chosen;  // the path choice, when the sweep found an arrival
  Arrival arrival;
  std::optional<Path> searched;          // the push search up to the horizon, pair bounds
  std::optional<Path> searched_limited;  // the same up to the arrival
  std::optional<Path> searched_pushes;   // the same with push distances alone
};

EngineAnswers run_engines(const Call& call) {
  PlannerOptions options;
  options.sweep_cap = UINT64_MAX;
  options.arrival_cap = 0;
  PlannerStats stats;
  Workspace work;
  refresh_grid_index(work.grid, call.map);
  const CallCells cells = prepare_call(work.grid, call.task.start, call.task.package, call.task.goal);
  load_constraints(work.constraints, work.grid, cells, call.constraints, options.dense_constraint_bits);
  const int64_t horizon = 6 * static_cast<int64_t>(work.grid.height) * work.grid.width;
  PushTable& pushes =
      push_distances(work.push_tables, work.grid, cells.goal, options.goal_table_bytes, options.whole_table_entries);
  const auto& pairs =
      pair_distances(work.pair_tables, work.table_scratch, work.grid, cells.goal, options.goal_table_bytes).values;
  PushBounds exact{.pushes = &pushes, .pairs = &pairs, .cells = work.grid.cells};
  PushBounds pushes_only{.pushes = &pushes, .pairs = nullptr, .cells = work.grid.cells};

  EngineAnswers answers;
  answers.reach = layered_reach(work, options, stats, cells, exact, horizon);
  if (answers.reach.end == ReachEnd::Found)
    answers.chosen =
        layered_path(work.grid, work.constraints, cells, work.push.reach, answers.reach.time, call.task.goal);
  answers.arrival = earliest_arrival(work, options, stats, cells, exact, horizon);
  answers.searched = push_search(work, options, stats, cells, call.task.goal, exact, horizon);
  if (answers.arrival.end == ArrivalEnd::Found)
    answers.searched_limited = push_search(work, options, stats, cells, call.task.goal, exact, answers.arrival.time);
  answers.searched_pushes = push_search(work, options, stats, cells, call.task.goal, pushes_only, horizon);
  return answers;
}

TEST(Engines, AgreeOnArrivalAndPathOnRandomCalls) {
  SplitMix64 random{77};
  int found = 0;
  int none = 0;
  for (int trial = 0; trial < 800 && !testing::Test::HasFailure(); ++trial) {
    const std::optional<Call> call = random_call(random);
    if (!call) continue;
    SCOPED_TRACE(describe(*call));
    const EngineAnswers answers = run_engines(*call);
    const std::optional<Path> expected =
        reference_solve(call->map, call->task.start, call->task.package, call->task.goal, call->constraints);
    EXPECT_EQ(answers.searched, expected) << "push search";
    EXPECT_EQ(answers.searched_pushes, expected) << "push search on push distances alone";
    // Small maps never make the sweep give up without a cap.
    ASSERT_NE(answers.reach.end, ReachEnd::GaveUp);
    ASSERT_NE(answers.arrival.end, ArrivalEnd::Capped);
    if (!expected) {
      ++none;
      EXPECT_EQ(answers.reach.end, ReachEnd::None) << "sweep";
      EXPECT_EQ(answers.arrival.end, ArrivalEnd::None) << "earliest arrival";
      continue;
    }
    ++found;
    const auto arrival = static_cast<int32_t>(expected->size()) - 1;
    ASSERT_EQ(answers.reach.end, ReachEnd::Found) << "sweep";
    EXPECT_EQ(answers.reach.time, arrival) << "sweep";
    ASSERT_EQ(answers.arrival.end, ArrivalEnd::Found) << "earliest arrival";
    EXPECT_EQ(answers.arrival.time, arrival) << "earliest arrival";
    EXPECT_EQ(answers.chosen, expected) << "path choice";
    EXPECT_EQ(answers.searched_limited, expected) << "push search limited to the arrival";
  }
  // Both outcomes are well represented, so neither half of the contract goes untested.
  EXPECT_GT(found, 150);
  EXPECT_GT(none, 30);
}

// An answer that gives only the arrival promises the path the full call
// gives, and the call told that arrival gives exactly that path.
TEST(Engines, ArrivalAnswersKeepThePathsPromise) {
  SplitMix64 random{91};
  int arrivals = 0;
  Planner searching;
  searching.options.pair_tables = PairTables::Never;
  Planner sweeping;
  for (int trial = 0; trial < 300 && !testing::Test::HasFailure(); ++trial) {
    const std::optional<Call> call = random_call(random);
    if (!call) continue;
    SCOPED_TRACE(describe(*call));
    const std::optional<Path> expected =
        reference_solve(call->map, call->task.start, call->task.package, call->task.goal, call->constraints);
    for (Planner* planner : {&searching, &sweeping}) {
      PlannerStats stats;
      const PlannedArrival answer = plan_arrival(*planner, call->map, call->task, call->constraints, stats);
      EXPECT_FALSE(answer.path && answer.arrival);
      if (!answer.arrival) {
        EXPECT_EQ(answer.path, expected);
        continue;
      }
      ++arrivals;
      ASSERT_TRUE(expected);
      EXPECT_EQ(*answer.arrival, static_cast<int32_t>(expected->size()) - 1);
      EXPECT_EQ(plan_robot_arriving(*planner, call->map, call->task, call->constraints, *answer.arrival, stats),
                expected);
    }
  }
  EXPECT_GT(arrivals, 50);
}

// An arrival under a subset of the constraints, given as the earliest
// possible one, changes no answer (the engines agree with the reference
// planner without it, above).
TEST(Engines, ArrivalUnderFewerConstraintsChangesNoAnswer) {
  SplitMix64 random{17};
  int raised = 0;
  Planner planner;
  planner.options.pair_tables = PairTables::Never;
  auto arrival_of = [](const PlannedArrival& answer) -> std::optional<int32_t> {
    if (answer.arrival) return answer.arrival;
    if (answer.path) return static_cast<int32_t>(answer.path->size()) - 1;
    return std::nullopt;
  };
  for (int trial = 0; trial < 400 && !testing::Test::HasFailure(); ++trial) {
    const std::optional<Call> call = random_call(random);
    if (!call) continue;
    SCOPED_TRACE(describe(*call));
    const std::vector<Constraint> fewer = random_subset(random, call->constraints);
    PlannerStats stats;
    const std::optional<int32_t> before = arrival_of(plan_arrival(planner, call->map, call->task, fewer, stats));
    if (!before) continue;
    const std::optional<int32_t> wanted =
        arrival_of(plan_arrival(planner, call->map, call->task, call->constraints, stats));
    EXPECT_EQ(arrival_of(plan_arrival(planner, call->map, call->task, call->constraints, stats, *before)), wanted);
    if (wanted && *wanted > *before) ++raised;
  }
  // Calls whose arrival the extra constraints delay are the ones that search past the floor.
  EXPECT_GT(raised, 15);
}

// Arrival layers built under a subset of a call's constraints, at the
// subset's arrival or up to two steps after it, answer the call as the
// reference planner does: a path arriving at the layers' step when the call's
// earliest arrival is that step, with the reference's own path, and none when
// the call arrives later or never. Both bounds build them, pair distances and
// push distances alone.
TEST(Engines, ArrivalLayersAnswerAsTheReference) {
  SplitMix64 random{23};
  int arriving = 0;
  int later = 0;
  int never = 0;
  Planner with_pairs;
  with_pairs.options.pair_tables = PairTables::Always;
  Planner with_pushes;
  with_pushes.options.pair_tables = PairTables::Never;
  for (int trial = 0; trial < 500 && !testing::Test::HasFailure(); ++trial) {
    const std::optional<Call> call = random_call(random);
    if (!call) continue;
    SCOPED_TRACE(describe(*call));
    const std::vector<Constraint> fewer = random_subset(random, call->constraints);
    const std::optional<Path> base =
        reference_solve(call->map, call->task.start, call->task.package, call->task.goal, fewer);
    if (!base || base->size() < 2) continue;
    const std::optional<Path> wanted =
        reference_solve(call->map, call->task.start, call->task.package, call->task.goal, call->constraints);
    const auto wanted_arrival = wanted ? static_cast<int32_t>(wanted->size()) - 1 : INT32_MAX;
    const auto base_arrival = static_cast<int32_t>(base->size()) - 1;
    // A call that arrives earlier than the layers' step may or may not have a path first arriving then.
    const int32_t time = std::min(base_arrival + draw(random, 0, 2), wanted_arrival);
    for (Planner* planner : {&with_pairs, &with_pushes}) {
      PlannerStats stats;
      const std::shared_ptr<const ArrivalLayers> layers =
          plan_layers(*planner, call->map, call->task, fewer, time, stats);
      ASSERT_NE(layers, nullptr);
      const std::optional<LayeredAnswer> answer =
          plan_within_layers(*planner, call->map, call->task, *layers, call->constraints, true, stats);
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(answer->arrives, wanted_arrival == time);
      EXPECT_EQ(answer->path, wanted_arrival == time ? wanted : std::nullopt);
      const std::optional<LayeredAnswer> arrival_only =
          plan_within_layers(*planner, call->map, call->task, *layers, call->constraints, false, stats);
      ASSERT_TRUE(arrival_only.has_value());
      EXPECT_EQ(arrival_only->arrives, answer->arrives);
    }
    if (wanted_arrival == time) ++arriving;
    else ++(wanted ? later : never);
  }
  EXPECT_GT(arriving, 60);
  EXPECT_GT(later, 8);
  EXPECT_GT(never, 5);
}

// A Vertex constraint on the package's start cell at a step up to the
// Manhattan distance from the robot to the package leaves no path; one step
// later it may not. Either way the planner answers as the reference does.
TEST(Engines, PackagePinnedOnItsStartCellAnswersAsTheReference) {
  SplitMix64 random{31};
  int pinned = 0;
  int just_after = 0;
  Planner planner;
  for (int trial = 0; trial < 400 && !testing::Test::HasFailure(); ++trial) {
    std::optional<Call> call = random_call(random);
    if (!call) continue;
    const Cell package = *call->task.package;
    const int32_t distance =
        std::abs(call->task.start.row - package.row) + std::abs(call->task.start.column - package.column);
    const int32_t time = draw(random, 1, distance + 1);
    call->constraints.push_back(vertex_constraint(time, package));
    SCOPED_TRACE(describe(*call));
    const std::optional<Path> expected =
        reference_solve(call->map, call->task.start, call->task.package, call->task.goal, call->constraints);
    PlannerStats stats;
    EXPECT_EQ(plan_robot(planner, call->map, call->task, call->constraints, stats), expected);
    if (time <= distance) ++pinned;
    else if (expected) ++just_after;
  }
  EXPECT_GT(pinned, 150);
  EXPECT_GT(just_after, 10);
}

// Layers answer only for the map, the task and the supersets of the set they
// were built for.
TEST(Engines, ArrivalLayersAnswerOnlyForTheirOwnCall) {
  const CellMap map = map_of({".....", ".....", "....."});
  const Task task{.start = {0, 0}, .package = Cell{1, 1}, .goal = {1, 3}};
  const std::vector<Constraint> set{vertex_constraint(1, {1, 0}), edge_constraint(2, {0, 1}, {0, 2})};
  Planner planner;
  PlannerStats stats;
  const std::shared_ptr<const ArrivalLayers> layers = plan_layers(planner, map, task, set, 6, stats);
  ASSERT_NE(layers, nullptr);
  std::vector<Constraint> more = set;
  more.insert(more.begin(), vertex_constraint(3, {2, 2}));
  EXPECT_TRUE(plan_within_layers(planner, map, task, *layers, more, false, stats).has_value());
  const std::vector<Constraint> fewer{set[1]};
  EXPECT_FALSE(plan_within_layers(planner, map, task, *layers, fewer, false, stats).has_value());
  Task other = task;
  other.start = {2, 0};
  EXPECT_FALSE(plan_within_layers(planner, map, other, *layers, more, false, stats).has_value());
  const CellMap walled = map_of({".....", ".....", "#...."});
  EXPECT_FALSE(plan_within_layers(planner, walled, task, *layers, more, false, stats).has_value());
  // Back on the first map the tables are built anew, and the layers are not read on them either.
  EXPECT_FALSE(plan_within_layers(planner, map, task, *layers, more, false, stats).has_value());
  const Task idle{.start = {0, 0}, .package = std::nullopt, .goal = {0, 0}};
  EXPECT_EQ(plan_layers(planner, map, idle, set, 6, stats), nullptr);
  // Layers of more states than allowed are given up.
  Planner small;
  small.options.layer_states = 8;
  EXPECT_EQ(plan_layers(small, map, task, set, 6, stats), nullptr);
  small.options.layer_states = 1000;
  EXPECT_NE(plan_layers(small, map, task, set, 6, stats), nullptr);
}

// The dense and the hashed constraint index answer every question alike, and
// both as the list says.
TEST(Engines, ConstraintIndexAnswersAsTheList) {
  SplitMix64 random{5};
  const CellMap map = map_of({".....", ".#...", "....."});
  GridIndex grid;
  refresh_grid_index(grid, map);
  const CallCells call = prepare_call(grid, {0, 0}, Cell{0, 1}, {2, 4});
  ConstraintIndex dense;
  ConstraintIndex hashed;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Constraint> list;
    const int count = draw(random, 0, 12);
    for (int i = 0; i < count; ++i) {
      const Cell cell = random_free_cell(random, map);
      if (draw(random, 0, 1) == 0) list.push_back(vertex_constraint(draw(random, -1, 9), cell));
      else list.push_back(edge_constraint(draw(random, -1, 9), cell, random_free_cell(random, map)));
    }
    load_constraints(dense, grid, call, list, UINT64_MAX);
    load_constraints(hashed, grid, call, list, 0);
    ASSERT_TRUE(dense.dense);
    ASSERT_FALSE(hashed.dense);
    for (int32_t time = 1; time <= 10; ++time) {
      for (CellCode cell = 0; cell < grid.cells; ++cell) {
        const Cell at = cell_of_code(grid, cell);
        bool vertex = false;
        for (const Constraint& c : list)
          vertex = vertex || (c.kind == ConstraintKind::Vertex && c.time == time && c.cell == at);
        ASSERT_EQ(vertex_forbidden(dense, time, cell), vertex);
        ASSERT_EQ(vertex_forbidden(hashed, time, cell), vertex);
        for (const Direction direction : DIRECTIONS) {
          const Cell to{at.row + row_step(direction), at.column + column_step(direction)};
          bool edge = false;
          for (const Constraint& c : list)
            edge = edge || (c.kind == ConstraintKind::Edge && c.time == time && c.cell == at && c.to == to);
          ASSERT_EQ(edge_forbidden(dense, time, cell, direction), edge);
          ASSERT_EQ(edge_forbidden(hashed, time, cell, direction), edge);
        }
      }
    }
  }
}

// The hashed state sets (states of one word, and wide ones on a map too big
// for a word) and the dense bits hold exactly what was inserted, through
// growth and emptying, as an ordered set does.
TEST(Engines, StateSetsHoldExactlyWhatWasInserted) {
  SplitMix64 random{9};
  StateSet hashed;
  StateSet wide_hashed;
  StateBits bits;
  // On the big map, cells spread over the whole range of cell numbers.
  constexpr int32_t BIG_CELLS = int32_t{1} << 30;
  constexpr int32_t SPREAD = BIG_CELLS / 22;
  for (int round = 0; round < 4; ++round) {
    const GeneratedStates dense = open_generated(hashed, bits, 20, 40, 40, UINT64_MAX);
    // A longer map horizon in odd rounds changes the hashed set's layout.
    const GeneratedStates sparse = open_generated(hashed, bits, 20, 40, round % 2 == 0 ? 40 : 1 << 20, 0);
    const GeneratedStates wide = open_generated(wide_hashed, bits, BIG_CELLS, INT32_MAX, INT32_MAX, 0);
    ASSERT_NE(dense.bits, nullptr);
    ASSERT_EQ(sparse.bits, nullptr);
    ASSERT_FALSE(hashed.wide);
    ASSERT_TRUE(wide_hashed.wide);
    std::set<std::tuple<int32_t, int32_t, int32_t>> model;
    for (int i = 0; i < 20000; ++i) {
      const int32_t time = draw(random, 0, 40) * (round % 2 == 0 ? 1 : 50000000);
      const int32_t robot = draw(random, 0, 21);
      const int32_t package = draw(random, 0, 21);
      const bool fresh = model.insert({time, robot, package}).second;
      if (time <= 40) {
        reach_time(dense, time);
        ASSERT_EQ(insert_generated(dense, time, robot, package), fresh);
        ASSERT_EQ(insert_generated(sparse, time, robot, package), fresh);
      }
      ASSERT_EQ(insert_generated(wide, time, robot * SPREAD, package * SPREAD), fresh);
    }
  }
}

// Emptying forgets every state however often it comes, also once the
// generations of a narrow slot run out (8 bits of them here) and the storage
// is wiped, and when the layout changes between narrow and wide.
TEST(Engines, StateSetForgetsOnEveryEmptying) {
  StateSet set;
  SplitMix64 random{21};
  for (int emptying = 0; emptying < 600; ++emptying) {
    const bool wide = emptying % 300 >= 290;
    const uint64_t high_count = wide ? uint64_t{1} << 40 : uint64_t{1} << 25;
    clear_states(set, high_count, uint64_t{1} << 31);
    ASSERT_EQ(set.wide, wide);
    std::set<std::pair<uint64_t, uint32_t>> model;
    for (int i = 0; i < 50; ++i) {
      const uint64_t high = static_cast<uint64_t>(draw(random, 0, 30)) * (high_count / 31);
      // Every 256th emptying draws states the others never write, so that
      // states of a generation met again would still be there to be found.
      const auto low = static_cast<uint32_t>(emptying % 256 == 0 ? draw(random, 1, 3) : 0) << 29;
      ASSERT_EQ(contains_state(set, high, low), model.contains({high, low})) << "emptying " << emptying;
      ASSERT_EQ(insert_state(set, high, low), model.insert({high, low}).second) << "emptying " << emptying;
    }
  }
}

// A robot can walk between two cells without crossing `around` exactly when
// they are in one side group of it.
TEST(Engines, SideGroupsJoinTheSidesThatAWalkJoins) {
  SplitMix64 random{13};
  for (int trial = 0; trial < 300; ++trial) {
    const CellMap map = random_map(random, draw(random, 1, 7), draw(random, 1, 7), draw(random, 0, 4) * 10);
    GridIndex grid;
    refresh_grid_index(grid, map);
    for (CellCode around = 0; around < grid.cells; ++around) {
      if (!is_free_code(grid, around)) continue;
      for (CellCode from = 0; from < grid.cells; ++from) {
        if (from == around || !is_free_code(grid, from)) continue;
        std::vector<uint8_t> seen(static_cast<size_t>(grid.cells), 0);
        std::vector<CellCode> queue{from};
        seen[slot(from)] = 1;
        seen[slot(around)] = 1;
        for (size_t head = 0; head < queue.size(); ++head)
          for (const Direction d : DIRECTIONS) {
            const CellCode next = neighbour(grid, queue[head], d);
            if (next != NO_CELL && seen[slot(next)] == 0) {
              seen[slot(next)] = 1;
              queue.push_back(next);
            }
          }
        const uint8_t group = side_group_of(grid.groups, grid.neighbours, around, from);
        for (const Direction side : DIRECTIONS) {
          const CellCode beside = neighbour(grid, around, side);
          if (beside == NO_CELL) continue;
          const bool walked = beside == from || (seen[slot(beside)] != 0 && beside != around);
          ASSERT_EQ(grid.groups.side_group[side_slot(around, side)] == group && group != NO_SIDE, walked)
              << "trial " << trial << " around " << around << " from " << from;
        }
      }
    }
  }
}

// A planner cannot be copied; moving one hands its workspace over whole, so
// planning again with the moved planner, after the first one is freed, or with
// the moved-from one, reads no freed memory (the sanitizer build runs this).
TEST(Engines, PlannerCanBeMovedAndFreedBetweenCalls) {
  static_assert(!std::is_copy_constructible_v<Planner>);
  static_assert(!std::is_copy_assignable_v<Planner>);
  const CellMap map = map_of({"......", ".##...", "......", "......"});
  // Four goals, beyond the pair-table cells, so the lazily settled push tables carry the calls.
  PlannerOptions options;
  options.pair_tables = PairTables::Never;
  const Task tasks[] = {{{0, 0}, Cell{0, 1}, {0, 5}}, {{3, 0}, Cell{2, 1}, {2, 5}}, {{3, 5}, Cell{3, 4}, {3, 0}}};
  std::vector<std::optional<Path>> expected;
  for (const Task& task : tasks) expected.push_back(reference_solve(map, task.start, task.package, task.goal, {}));

  auto first = std::make_unique<Planner>(options);
  PlannerStats stats;
  EXPECT_EQ(plan_robot(*first, map, tasks[0], {}, stats), expected[0]);
  Planner moved = std::move(*first);
  EXPECT_EQ(plan_robot(*first, map, tasks[1], {}, stats), expected[1]);  // the moved-from planner starts afresh
  first.reset();
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(plan_robot(moved, map, tasks[k], {}, stats), expected[k]);
  Planner assigned;
  assigned = std::move(moved);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(plan_robot(assigned, map, tasks[k], {}, stats), expected[k]);
}

// can_push_alone says yes exactly when the planner finds a path with no constraints
// (which the differential tests hold to the reference planner).
TEST(Engines, PushReachabilityIsThePlannersAnswer) {
  SplitMix64 random{21};
  Planner planner;
  Planner searching;
  PlannerStats stats;
  int yes = 0;
  int no = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const std::optional<Call> call = random_call(random);
    if (!call) continue;
    const bool planned = plan_robot(searching, call->map, call->task, {}, stats).has_value();
    EXPECT_EQ(can_push_alone(planner, call->map, call->task), planned) << describe(*call);
    (planned ? yes : no) += 1;
  }
  EXPECT_GT(yes, 80);
  EXPECT_GT(no, 40);
}

}  // namespace
