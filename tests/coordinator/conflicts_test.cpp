// The conflict detector: which collision comes first (time, vertex before
// swap, scan order), robots and packages alike, finished robots standing on
// their last step, cells anywhere in the 32-bit range; and agreement with the
// plain detector over many random path sets.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "coordinator/conflicts.h"
#include "coordinator/reference_detector.h"

namespace {

// A robot without a package: its package cell is its own cell.
Path walk(std::initializer_list<Cell> cells) {
  Path path;
  for (const Cell cell : cells) path.push_back({cell, cell});
  return path;
}

// A robot with a package: (robot cell, package cell) per step.
Path carry(std::initializer_list<std::pair<Cell, Cell>> steps) {
  Path path;
  for (const auto& [robot, package] : steps) path.push_back({robot, package});
  return path;
}

Conflict vertex(AgentId agent1, AgentId agent2, int32_t time, Cell cell) {
  return {ConflictKind::Vertex, agent1, agent2, time, cell, {}, {}};
}

Conflict edge(AgentId agent1, AgentId agent2, int32_t time, Move move1) {
  return {ConflictKind::Edge, agent1, agent2, time, {}, move1, {move1.to, move1.from}};
}

const CellMap MAP_3X3{3, 3, std::vector<uint8_t>(9, 1)};

struct DetectorCase {
  const char* name;
  std::vector<Path> paths;
  std::optional<Conflict> expected;
};

TEST(FindFirstConflict, ReportsTheFirstCollisionInScanOrder) {
  const Cell far_a{INT32_MIN, INT32_MAX};
  const Cell far_b{INT32_MIN, INT32_MAX - 1};
  const DetectorCase cases[] = {
      {"no robots", {}, std::nullopt},
      {"one robot over its own package's cells",
       {carry({{{0, 0}, {0, 1}}, {{0, 1}, {0, 1}}, {{0, 1}, {0, 0}}, {{0, 0}, {0, 1}}})},
       std::nullopt},
      {"same start cells", {walk({{1, 1}}), walk({{1, 1}})}, vertex(0, 1, 0, {1, 1})},
      {"three robots on one cell name the first two",
       {walk({{0, 0}, {1, 1}}), walk({{2, 2}, {1, 1}}), walk({{0, 2}, {1, 1}})},
       vertex(0, 1, 1, {1, 1})},
      {"three robots on one cell, the lowest of them first",
       {walk({{0, 0}}), walk({{1, 0}, {1, 1}}), walk({{2, 2}, {1, 1}}), walk({{0, 2}, {1, 1}})},
       vertex(1, 2, 1, {1, 1})},
      {"the lower robot is agent1 though it arrives second",
       {walk({{0, 0}, {0, 1}}), walk({{0, 1}, {0, 1}})},
       vertex(0, 1, 1, {0, 1})},
      {"a finished robot stands on its last cell",
       {walk({{0, 2}}), walk({{0, 0}, {0, 1}, {0, 2}})},
       vertex(0, 1, 2, {0, 2})},
      {"a finished robot with the higher number is agent2",
       {walk({{0, 0}, {0, 1}, {0, 2}, {1, 2}}), walk({{1, 0}, {1, 1}, {1, 2}})},
       vertex(0, 1, 3, {1, 2})},
      {"stepping onto another robot's package",
       {carry({{{1, 0}, {1, 1}}}), walk({{0, 1}, {1, 1}})},
       vertex(0, 1, 1, {1, 1})},
      {"a package pushed onto another robot",
       {walk({{0, 2}}), carry({{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}})},
       vertex(0, 1, 1, {0, 2})},
      {"the robot cell is scanned before the package cell",
       {walk({{2, 0}, {1, 0}}), walk({{2, 1}, {1, 1}}), carry({{{0, 0}, {0, 1}}, {{1, 1}, {1, 0}}})},
       vertex(1, 2, 1, {1, 1})},
      {"a collision on the last step of the longest path",
       {walk({{0, 0}, {0, 1}, {0, 2}}), walk({{1, 2}, {0, 2}})},
       vertex(0, 1, 2, {0, 2})},
      {"past the longest path robots keep their last cells, not their first",
       {walk({{0, 0}, {0, 1}}), walk({{1, 1}, {1, 0}, {0, 0}}), carry({{{2, 0}, {2, 1}}, {{2, 1}, {2, 2}}})},
       std::nullopt},
      {"swapping robots", {walk({{0, 0}, {0, 1}}), walk({{0, 1}, {0, 0}})}, edge(0, 1, 1, {{0, 0}, {0, 1}})},
      {"swapping robots with another robot scanned between them",
       {walk({{2, 2}, {2, 2}, {2, 1}}), walk({{2, 0}, {2, 0}, {1, 0}}), walk({{0, 2}, {2, 1}, {2, 2}})},
       edge(0, 2, 2, {{2, 2}, {2, 1}})},
      {"following is no collision", {walk({{0, 1}, {0, 2}}), walk({{0, 0}, {0, 1}})}, std::nullopt},
      {"waiting next to each other is no collision",
       {walk({{0, 0}, {0, 0}, {1, 0}}), walk({{0, 1}, {0, 1}, {1, 1}})},
       std::nullopt},
      {"swapping packages",
       {carry({{{2, 0}, {1, 0}}, {{2, 0}, {1, 1}}}), carry({{{0, 2}, {1, 1}}, {{0, 2}, {1, 0}}})},
       edge(0, 1, 1, {{1, 0}, {1, 1}})},
      {"a robot swapping with another robot's package",
       {carry({{{2, 2}, {0, 0}}, {{2, 2}, {0, 1}}}), walk({{0, 1}, {0, 0}})},
       edge(0, 1, 1, {{0, 0}, {0, 1}})},
      {"a vertex collision before a swap at the same step",
       {walk({{0, 0}, {0, 1}}), walk({{0, 1}, {0, 0}}), walk({{2, 0}, {2, 1}}), walk({{2, 2}, {2, 1}})},
       vertex(2, 3, 1, {2, 1})},
      {"an earlier swap before a later vertex collision",
       {walk({{2, 0}, {2, 0}, {2, 1}}), walk({{2, 2}, {2, 2}, {2, 1}}), walk({{0, 0}, {0, 1}}), walk({{0, 1}, {0, 0}})},
       edge(2, 3, 1, {{0, 0}, {0, 1}})},
      {"off the map, far apart", {walk({{-1, 0}}), walk({{0, -1}}), walk({{3, 3}})}, std::nullopt},
      {"off the map on one cell", {walk({{-7, 1000}}), walk({{5, 5}, {-7, 1000}})}, vertex(0, 1, 1, {-7, 1000})},
      {"off the map at the ends of the 32-bit range",
       {walk({far_a, far_b}), walk({{1, 1}}), walk({far_b, far_a})},
       edge(0, 2, 1, {far_a, far_b})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_first_conflict(c.paths, MAP_3X3), c.expected) << c.name;
    EXPECT_EQ(reference::find_first_conflict(c.paths), c.expected) << c.name << " (plain detector)";
  }
}

// A random walk over a small window around the map: mostly waits and single
// steps, now and then a jump, with cells off the map on every side.
Path random_path(std::mt19937& random, int32_t length, int32_t low, int32_t high, bool with_package) {
  std::uniform_int_distribution<int32_t> coordinate(low, high);
  std::uniform_int_distribution<int> action(0, 11);
  auto next = [&](Cell cell) {
    switch (action(random)) {
      case 0:
      case 1:
      case 2: return cell;
      case 3:
      case 4: return Cell{cell.row - 1, cell.column};
      case 5:
      case 6: return Cell{cell.row + 1, cell.column};
      case 7:
      case 8: return Cell{cell.row, cell.column - 1};
      case 9:
      case 10: return Cell{cell.row, cell.column + 1};
      default: return Cell{coordinate(random), coordinate(random)};
    }
  };
  Cell robot{coordinate(random), coordinate(random)};
  Cell package = with_package ? Cell{coordinate(random), coordinate(random)} : robot;
  Path path;
  for (int32_t t = 0; t < length; ++t) {
    if (t > 0) {
      robot = next(robot);
      package = with_package ? next(package) : robot;
    }
    path.push_back({robot, package});
  }
  return path;
}

TEST(FindFirstConflict, AgreesWithThePlainDetector) {
  std::mt19937 random(20240611);
  // One scratch serves every case, as in a search, across maps of different sizes.
  ConflictScratch scratch;
  int vertices = 0, edges = 0, clear = 0, earlier = 0;
  for (int round = 0; round < 20000; ++round) {
    // Every other round keeps the map's cells in the small tables too, as on a big map.
    scratch.dense_most_cells = round % 2 == 0 ? size_t{1} << 20 : 0;
    const int32_t side = std::uniform_int_distribution<int32_t>(0, 5)(random);
    const CellMap map{side, side + 1, std::vector<uint8_t>(static_cast<size_t>(side * (side + 1)), 1)};
    const auto robots = std::uniform_int_distribution<int>(0, 6)(random);
    const int32_t max_length = std::uniform_int_distribution<int32_t>(1, 12)(random);
    std::vector<Path> paths;
    for (int a = 0; a < robots; ++a) {
      const int32_t length = std::uniform_int_distribution<int32_t>(1, max_length)(random);
      const bool with_package = std::uniform_int_distribution<int>(0, 1)(random) == 1;
      paths.push_back(random_path(random, length, -2, side + 2, with_package));
    }
    std::vector<const Path*> views;
    for (const Path& path : paths) views.push_back(&path);

    const auto expected = reference::find_first_conflict(paths);
    ASSERT_EQ(find_first_conflict(views, map, scratch), expected) << "round " << round;
    if (!expected) ++clear;
    else if (expected->kind == ConflictKind::Vertex) ++vertices;
    else ++edges;
    if (!expected) continue;

    // One robot of the conflict gets a new path, as a child of the search
    // does: scanning from what the first conflict showed gives the same answer.
    const AgentId changed = round % 3 == 0 ? expected->agent1 : expected->agent2;
    const int32_t length = std::uniform_int_distribution<int32_t>(1, max_length + 2)(random);
    paths[static_cast<size_t>(changed)] =
        random_path(random, length, -2, side + 2, std::uniform_int_distribution<int>(0, 1)(random) == 1);
    views.clear();
    for (const Path& path : paths) views.push_back(&path);
    const auto after = reference::find_first_conflict(paths);
    ASSERT_EQ(find_first_conflict_after_change(views, map, scratch, changed, expected->time), after)
        << "round " << round << ", robot " << changed << " changed";
    if (after && after->time < expected->time) ++earlier;
  }
  // The generator must reach every outcome for the comparison to mean something.
  EXPECT_GT(vertices, 100);
  EXPECT_GT(edges, 100);
  EXPECT_GT(clear, 100);
  EXPECT_GT(earlier, 100);
}

}  // namespace
