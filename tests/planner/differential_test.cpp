// The fast planner against the plain one on many small random problems,
// including cells off the map and on blocked cells, constraint times at and
// below zero, repeated constraints, and constraint lists grown the way the
// coordinator grows them: from collisions on the path just found, also
// answered from arrival layers built under the list before it grew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "planner/planner.h"
#include "planner_fixtures.h"
#include "reference_planner.h"

namespace {

struct Random {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  int32_t between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(next() % static_cast<uint32_t>(high - low + 1));
  }
  bool chance(int percent) { return between(0, 99) < percent; }
};

struct Problem {
  CellMap map;
  Cell start;
  std::optional<Cell> package;
  Cell goal;
  std::vector<Constraint> constraints;
};

std::string describe(const Problem& p) { return describe_call(p.map, p.start, p.package, p.goal, p.constraints); }

struct Size {
  int32_t low;
  int32_t high;
};

CellMap random_map(Random& random, Size size) {
  const int32_t height = random.between(size.low, size.high);
  const int32_t width = random.chance(3) ? 0 : random.between(size.low, size.high);
  const int blocked = random.between(0, 4) * 10;
  std::vector<std::string> rows;
  for (int32_t r = 0; r < height; ++r) {
    std::string row;
    for (int32_t c = 0; c < width; ++c) row += random.chance(blocked) ? '#' : '.';
    rows.push_back(row);
  }
  return map_of(rows);
}

// Mostly cells on the map (free or blocked), sometimes just beside it or far away.
Cell random_cell(Random& random, const CellMap& map) {
  const int roll = random.between(0, 99);
  if (roll < 80 && map.width > 0) return {random.between(0, map.height - 1), random.between(0, map.width - 1)};
  if (roll < 95) return {random.between(-1, map.height), random.between(-1, map.width)};
  const int32_t far[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), -1000000, 999999};
  return {far[random.between(0, 3)], far[random.between(0, 3)]};
}

// A free cell of a map that has one.
Cell random_free_cell(Random& random, const CellMap& map) {
  for (;;) {
    const Cell c{random.between(0, map.height - 1), random.between(0, map.width - 1)};
    if (is_free(map, c)) return c;
  }
}

// A free cell at most `radius` rows and columns from `centre`, else any free cell.
Cell random_free_near(Random& random, const CellMap& map, Cell centre, int32_t radius) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const Cell c{std::clamp(centre.row + random.between(-radius, radius), 0, map.height - 1),
                 std::clamp(centre.column + random.between(-radius, radius), 0, map.width - 1)};
    if (is_free(map, c)) return c;
  }
  return random_free_cell(random, map);
}

Cell random_neighbour(Random& random, Cell c) {
  const int32_t rows[] = {-1, 1, 0, 0};
  const int32_t columns[] = {0, 0, -1, 1};
  const int d = random.between(0, 3);
  const int64_t r = static_cast<int64_t>(c.row) + rows[d];
  const int64_t col = static_cast<int64_t>(c.column) + columns[d];
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max() ||
      col < std::numeric_limits<int32_t>::min() || col > std::numeric_limits<int32_t>::max())
    return c;
  return {static_cast<int32_t>(r), static_cast<int32_t>(col)};
}

Constraint random_constraint(Random& random, const Problem& p) {
  Cell cell = random_cell(random, p.map);
  if (random.chance(20)) cell = p.start;
  if (p.package && random.chance(20)) cell = *p.package;
  const int32_t time = random.between(-2, 15);
  if (random.chance(50)) return vertex_constraint(time, cell);
  return edge_constraint(time, cell, random.chance(85) ? random_neighbour(random, cell) : random_cell(random, p.map));
}

Problem random_problem(Random& random, Size size) {
  Problem p{random_map(random, size), {}, {}, {}, {}};
  p.goal = random_cell(random, p.map);
  p.start = random.chance(5) ? p.goal : random_cell(random, p.map);
  if (random.chance(70)) {
    const int roll = random.between(0, 99);
    p.package = roll < 8 ? p.start : roll < 16 ? p.goal : random_cell(random, p.map);
  }
  const int count = random.chance(30) ? 0 : random.between(1, 6);
  for (int i = 0; i < count; ++i) p.constraints.push_back(random_constraint(random, p));
  if (!p.constraints.empty() && random.chance(10)) p.constraints.push_back(p.constraints.front());
  return p;
}

// A constraint against the path at a random step, as a collision on it would give.
Constraint constraint_on(Random& random, const Path& path) {
  const size_t t = static_cast<size_t>(random.between(1, static_cast<int32_t>(path.size()) - 1));
  const int32_t time = static_cast<int32_t>(t);
  switch (random.between(0, 3)) {
    case 0: return vertex_constraint(time, path[t].robot_cell);
    case 1: return vertex_constraint(time, path[t].package_cell);
    case 2: return edge_constraint(time, path[t - 1].robot_cell, path[t].robot_cell);
    default: return edge_constraint(time, path[t - 1].package_cell, path[t].package_cell);
  }
}

// One Planner per way the planner can run, each with the name a failure
// reports: switching to the pair table when a call is costly, using it from
// the start (so the layered sweep plans every push), using it but searching
// instead of sweeping, never using it nor any bit table (so the walk bounds,
// the hashed state set and constraint index run, and an earliest-arrival
// search that gives up early, so that its pauses run too), and never using it
// nor the walk bounds (Manhattan walks only); the last two keep their push and
// walk tables in blocks, as on a big map. Each is shared by every problem, so
// stale contents would show.
struct Setting {
  const char* name;
  Planner planner;
};

struct Planners {
  Setting settings[5] = {{"pair tables when costly", Planner{}},
                         {"pair tables always, sweeping", Planner{}},
                         {"pair tables always, searching", Planner{}},
                         {"no pair tables, hashed sets", Planner{}},
                         {"no pair tables, no walk bounds", Planner{}}};
  Planners() {
    settings[1].planner.options.pair_tables = PairTables::Always;
    settings[2].planner.options.pair_tables = PairTables::Always;
    settings[2].planner.options.sweep_cap = 0;
    settings[3].planner.options.pair_tables = PairTables::Never;
    settings[3].planner.options.dense_state_bits = 0;
    settings[3].planner.options.dense_constraint_bits = 0;
    settings[3].planner.options.arrival_cap = 64;
    settings[3].planner.options.whole_table_entries = 0;
    settings[4].planner.options.pair_tables = PairTables::Never;
    settings[4].planner.options.walk_bounds = false;
    settings[4].planner.options.whole_table_entries = 0;
  }
};

void check(const Problem& p, Planners& planners, Random& random, const std::optional<Path>& expected) {
  for (Setting& setting : planners.settings)
    EXPECT_EQ(plan_alone(p.map, p.start, p.package, p.goal, p.constraints, setting.planner), expected)
        << "setting: " << setting.name << "; " << describe(p);
  if (random.chance(5)) {
    Planner fresh;
    EXPECT_EQ(plan_alone(p.map, p.start, p.package, p.goal, p.constraints, fresh), expected)
        << "setting: a fresh planner; " << describe(p);
  }
}

// Arrival layers built by one of the planners under the list before it grew,
// at its arrival or a step or two later, answer the grown list as the plain
// planner does whenever that arrives no earlier than the layers' step.
void check_layers(const Problem& p, const std::vector<Constraint>& fewer, int32_t fewer_arrival, Planners& planners,
                  Random& random, const std::optional<Path>& expected) {
  if (!p.package) return;
  Setting& setting = planners.settings[random.between(0, 4)];
  const Task task{p.start, p.package, p.goal};
  const int32_t time = fewer_arrival + random.between(0, 2);
  PlannerStats stats;
  const std::shared_ptr<const ArrivalLayers> layers = plan_layers(setting.planner, p.map, task, fewer, time, stats);
  ASSERT_NE(layers, nullptr) << "setting: " << setting.name << "; " << describe(p);
  const auto arrival = expected ? static_cast<int32_t>(expected->size()) - 1 : std::numeric_limits<int32_t>::max();
  if (arrival < time) return;
  const std::optional<LayeredAnswer> answer =
      plan_within_layers(setting.planner, p.map, task, *layers, p.constraints, true, stats);
  ASSERT_TRUE(answer.has_value()) << "setting: " << setting.name << "; " << describe(p);
  EXPECT_EQ(answer->arrives, arrival == time)
      << "setting: " << setting.name << "; layers at " << time << "; " << describe(p);
  EXPECT_EQ(answer->path, arrival == time ? expected : std::nullopt)
      << "setting: " << setting.name << "; layers at " << time << "; " << describe(p);
}

// Checks the problem, then grows its list from the path found a few times and
// checks again, and at the end checks the first list once more (so that the
// planners' memory of the last arrival lies above the answer); returns how
// many paths it grew from.
int check_growing(Random& random, const Problem& original, Planners& planners, int growths = 6) {
  Problem p = original;
  int grown = 0;
  std::vector<Constraint> fewer;
  int32_t fewer_arrival = 0;
  for (int growth = 0; growth < growths && !testing::Test::HasFailure(); ++growth) {
    const std::optional<Path> expected = reference_solve(p.map, p.start, p.package, p.goal, p.constraints);
    check(p, planners, random, expected);
    if (growth > 0 && fewer_arrival > 0) check_layers(p, fewer, fewer_arrival, planners, random, expected);
    if (!expected || expected->size() < 2) break;
    fewer = p.constraints;
    fewer_arrival = static_cast<int32_t>(expected->size()) - 1;
    ++grown;
    p.constraints.push_back(constraint_on(random, *expected));
  }
  if (grown > 1)
    check(original, planners, random,
          reference_solve(original.map, original.start, original.package, original.goal, original.constraints));
  return grown;
}

TEST(PlannerDifferential, SmallRandomProblemsMatchThePlainPlanner) {
  Random random{20240611};
  Planners planners;
  int grown = 0;
  for (int round = 0; round < 3000 && !testing::Test::HasFailure(); ++round)
    grown += check_growing(random, random_problem(random, {1, 5}), planners);
  // The generator must keep producing problems with paths to grow from.
  EXPECT_GT(grown, 2000);
}

// Larger maps give longer paths and more ties; problems whose package cannot
// reach the goal even without constraints are left to the small maps, where
// the plain planner's exhaustive search is cheap.
TEST(PlannerDifferential, LargerRandomProblemsMatchThePlainPlanner) {
  Random random{77};
  Planners planners;
  int grown = 0;
  for (int round = 0; round < 600 && !testing::Test::HasFailure(); ++round) {
    const Problem p = random_problem(random, {5, 7});
    Planner probe;
    if (p.package && !plan_alone(p.map, p.start, p.package, p.goal, {}, probe)) continue;
    grown += check_growing(random, p, planners);
  }
  EXPECT_GT(grown, 600);
}

// Maps of 8 to 12 rows and columns: longer searches, more ties, and side groups
// around more kinds of walls; only problems solvable without constraints.
TEST(PlannerDifferential, MapsOfTwelveMatchThePlainPlanner) {
  Random random{1312};
  Planners planners;
  int grown = 0;
  for (int round = 0; round < 250 && !testing::Test::HasFailure(); ++round) {
    Problem p = random_problem(random, {8, 12});
    if (p.map.width == 0) continue;
    if (std::count(p.map.free.begin(), p.map.free.end(), 1) < 3) continue;
    p.start = random_free_cell(random, p.map);
    p.package = random_free_cell(random, p.map);
    p.goal = random_free_cell(random, p.map);
    Planner probe;
    if (!plan_alone(p.map, p.start, p.package, p.goal, {}, probe)) continue;
    grown += check_growing(random, p, planners, 4);
  }
  EXPECT_GT(grown, 250);
}

// Lists as long as deep constraint trees make them, many on the same few cells.
TEST(PlannerDifferential, LongConstraintListsMatchThePlainPlanner) {
  Random random{4242};
  Planners planners;
  for (int round = 0; round < 200 && !testing::Test::HasFailure(); ++round) {
    Problem p = random_problem(random, {3, 6});
    const int count = random.between(20, 120);
    for (int i = 0; i < count; ++i) p.constraints.push_back(random_constraint(random, p));
    check_growing(random, p, planners);
  }
}

// Standoffs as deep constraint trees build them: a cell the robot or its
// package needs is forbidden at every step of a long run, so the answer waits
// long, ties between equally good waiting places abound, and the arrival lies
// well past the last constraint or the search runs out of time.
TEST(PlannerDifferential, LongWaitsMatchThePlainPlanner) {
  Random random{9001};
  Planners planners;
  int waited = 0;
  int failed = 0;
  for (int round = 0; round < 500 && !testing::Test::HasFailure(); ++round) {
    // Half of the maps are corridors one to three cells wide, where no detour exists.
    Problem p = random_problem(random, {4, 8});
    if (random.chance(50)) {
      std::vector<std::string> rows(static_cast<size_t>(random.between(1, 3)));
      const int32_t width = random.between(4, 10);
      for (std::string& row : rows)
        for (int32_t c = 0; c < width; ++c) row += random.chance(10) ? '#' : '.';
      p.map = map_of(rows);
    }
    if (p.map.width == 0 || std::count(p.map.free.begin(), p.map.free.end(), 1) < 3) continue;
    p.package = random_free_cell(random, p.map);
    p.goal = random_free_cell(random, p.map);
    if (random.chance(80)) p.start = random_free_cell(random, p.map);
    Planner probe;
    const std::optional<Path> free_path = plan_alone(p.map, p.start, p.package, p.goal, {}, probe);
    if (!free_path || free_path->size() < 3) continue;
    const size_t step = static_cast<size_t>(random.between(1, static_cast<int32_t>(free_path->size()) - 1));
    const Cell cell = random.chance(50) ? (*free_path)[step].robot_cell : (*free_path)[step].package_cell;
    const int32_t from = random.between(1, 4);
    const int32_t until = from + random.between(5, 3 * p.map.height * p.map.width);
    for (int32_t time = from; time <= until; ++time) p.constraints.push_back(vertex_constraint(time, cell));
    const std::optional<Path> expected = reference_solve(p.map, p.start, p.package, p.goal, p.constraints);
    if (expected && expected->size() > free_path->size() + 5) ++waited;
    if (!expected) ++failed;
    check_growing(random, p, planners, 3);
  }
  EXPECT_GT(waited, 30);
  EXPECT_GT(failed, 15);
}

// Maps above the size that gets pair tables (39 to 48 rows and columns), so
// every planner but the Manhattan one bounds the first walk by walks around
// the package: walls beside the package make those walks long, and the
// constraints sit where the robot and its package go. The robot starts within
// ten rows and columns of its package and the goal lies within five of it, so
// the plain planner's search stays small.
TEST(PlannerDifferential, MapsAboveThePairTableSizeMatchThePlainPlanner) {
  Random random{5150};
  Planners planners;
  int grown = 0;
  for (int round = 0; round < 40 && !testing::Test::HasFailure(); ++round) {
    const int32_t height = random.between(39, 48);
    const int32_t width = random.between(39, 48);
    const int blocked = random.between(0, 3) * 10;
    std::vector<std::string> rows(static_cast<size_t>(height));
    for (std::string& row : rows)
      for (int32_t c = 0; c < width; ++c) row += random.chance(blocked) ? '#' : '.';
    const Cell centre{random.between(0, height - 1), random.between(0, width - 1)};
    for (int wall = random.between(0, 4); wall > 0; --wall) {
      const bool across = random.chance(50);
      Cell at{std::clamp(centre.row + random.between(-4, 4), 0, height - 1),
              std::clamp(centre.column + random.between(-4, 4), 0, width - 1)};
      for (int32_t length = random.between(2, 9); length > 0; --length) {
        if (at.row < 0 || at.row >= height || at.column < 0 || at.column >= width) break;
        rows[static_cast<size_t>(at.row)][static_cast<size_t>(at.column)] = '#';
        (across ? at.column : at.row) += 1;
      }
    }
    Problem p{map_of(rows), {}, {}, {}, {}};
    if (std::count(p.map.free.begin(), p.map.free.end(), 1) < 3) continue;
    p.package = random_free_near(random, p.map, centre, 3);
    p.goal = random_free_near(random, p.map, *p.package, 5);
    p.start = random.chance(90) ? random_free_near(random, p.map, *p.package, 10) : random_cell(random, p.map);
    Planner probe;
    const std::optional<Path> free_path = plan_alone(p.map, p.start, p.package, p.goal, {}, probe);
    if (!free_path || free_path->size() < 2) continue;
    for (int count = random.between(0, 3); count > 0; --count)
      p.constraints.push_back(constraint_on(random, *free_path));
    grown += check_growing(random, p, planners, 4);
  }
  EXPECT_GT(grown, 40);
}

}  // namespace
