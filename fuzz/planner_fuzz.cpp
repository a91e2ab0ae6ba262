// One robot's call, from bytes: a small map, the task, a constraint list and
// the planner's tuning knobs. Whatever the knobs, the planner must give the
// plain reference planner's answer, a planner used before must give it
// again, an answer known only by its arrival must keep its promise, and
// arrival layers built under a subset of the list must answer as the reference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "planner/planner.h"
#include "planner/reference_planner.h"

namespace {

// The reference searches every state up to the horizon 6 * H * W when there
// is no path, so maps stay small enough for many runs a second.
constexpr int32_t MOST_CELLS = 24;
constexpr size_t MOST_CONSTRAINTS = 12;

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
};

// A cell on the map or one step off it, so that off-map starts and goals come up too.
Cell cell_from(Bytes& bytes, const CellMap& map) {
  const int32_t row = static_cast<int32_t>(bytes.next() % static_cast<uint8_t>(map.height + 2)) - 1;
  const int32_t column = static_cast<int32_t>(bytes.next() % static_cast<uint8_t>(map.width + 2)) - 1;
  return {row, column};
}

PlannerOptions options_from(uint8_t knobs, uint8_t caps) {
  PlannerOptions options;
  options.pair_tables = knobs % 3 == 0   ? PairTables::WhenCostly
                        : knobs % 3 == 1 ? PairTables::Always
                                         : PairTables::Never;
  options.walk_bounds = (knobs & 4) == 0;
  if (knobs & 8) options.whole_table_entries = 0;
  if (knobs & 16) options.dense_state_bits = options.dense_constraint_bits = 0;
  if (knobs & 32) options.pair_table_min_work = 0;
  const uint64_t sweep_caps[] = {options.sweep_cap, 0, 8, 64};
  const uint64_t arrival_caps[] = {options.arrival_cap, 0, 4, 32};
  options.sweep_cap = sweep_caps[caps % 4];
  options.arrival_cap = arrival_caps[(caps / 4) % 4];
  return options;
}

void fail(const char* what) {
  std::fprintf(stderr, "planner_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes{data, size};
  CellMap map;
  map.height = 1 + bytes.next() % 6;
  map.width = 1 + bytes.next() % 6;
  if (map.height * map.width > MOST_CELLS) map.width = MOST_CELLS / map.height;
  map.free.assign(static_cast<size_t>(map.height * map.width), 1);
  for (size_t i = 0; i < map.free.size(); i += 8) {
    const uint8_t walls = bytes.next();
    for (size_t bit = 0; bit < 8 && i + bit < map.free.size(); ++bit)
      if ((walls >> bit) & 1) map.free[i + bit] = 0;
  }
  const PlannerOptions options = options_from(bytes.next(), bytes.next());
  Task task;
  task.start = cell_from(bytes, map);
  if (bytes.next() % 4 != 0) task.package = cell_from(bytes, map);
  task.goal = cell_from(bytes, map);
  std::vector<Constraint> constraints;
  const size_t count = bytes.next() % (MOST_CONSTRAINTS + 1);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t kind = bytes.next();
    const int32_t time = bytes.next() % 24;
    const Cell from = cell_from(bytes, map);
    if (kind % 2 == 0) {
      constraints.push_back(vertex_constraint(time, from));
    } else {
      const Cell steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      const Cell step = steps[(kind / 2) % 4];
      constraints.push_back(edge_constraint(time, from, {from.row + step.row, from.column + step.column}));
    }
  }

  const std::optional<Path> expected = reference_solve(map, task.start, task.package, task.goal, constraints);
  Planner planner(options);
  PlannerStats stats;
  if (plan_robot(planner, map, task, constraints, stats) != expected) fail("the planner differs from the reference");
  // Again on the used planner, with the list reversed: the answer depends on the set alone.
  const std::vector<Constraint> reversed(constraints.rbegin(), constraints.rend());
  const PlannedArrival answer = plan_arrival(planner, map, task, reversed, stats);
  if (answer.arrival) {
    if (!expected || *answer.arrival + 1 != static_cast<int32_t>(expected->size()))
      fail("the arrival is not the path's");
    if (plan_robot_arriving(planner, map, task, constraints, *answer.arrival, stats) != expected)
      fail("the path found from the arrival differs from the reference");
  } else if (answer.path != expected) {
    fail("the used planner differs from the reference");
  }

  // Arrival layers under a subset, at its arrival or a step or two later,
  // must answer the whole list as the reference does when it arrives no earlier.
  const uint16_t chosen = static_cast<uint16_t>(bytes.next() | bytes.next() << 8);
  const int32_t slack = bytes.next() % 3;
  std::vector<Constraint> fewer;
  for (size_t i = 0; i < constraints.size(); ++i)
    if ((chosen >> i) & 1) fewer.push_back(constraints[i]);
  // The subset's own arrival only picks the layers' step, so the planner may give it.
  const std::optional<Path> base = plan_robot(planner, map, task, fewer, stats);
  if (!base || base->size() < 2 || !task.package) return 0;
  const int32_t time = static_cast<int32_t>(base->size()) - 1 + slack;
  const std::shared_ptr<const ArrivalLayers> layers = plan_layers(planner, map, task, fewer, time, stats);
  if (!layers) fail("no layers for a small call");
  const std::optional<LayeredAnswer> layered = plan_within_layers(planner, map, task, *layers, reversed, true, stats);
  if (!layered) fail("the layers do not answer a superset of their set");
  const int32_t arrival = expected ? static_cast<int32_t>(expected->size()) - 1 : INT32_MAX;
  if (arrival < time) return 0;
  if (layered->arrives != (arrival == time)) fail("the layers' arrival differs from the reference");
  if (layered->path != (arrival == time ? expected : std::nullopt)) fail("the layers' path differs from the reference");
  return 0;
}
