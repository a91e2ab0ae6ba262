#include "lifelong/window_search.h"

#include <algorithm>
#include <bit>

#include "lifelong/world.h"

namespace {

constexpr int32_t UNREACHABLE = -1;
constexpr uint64_t CELL_BITS = 27;
constexpr uint64_t CELL_MASK = (uint64_t{1} << CELL_BITS) - 1;

bool has_package_task(const WindowJob& job) { return job.errands && !is_visit(*job.errands); }

bool finished(const WindowJob& job, int32_t stage) {
  return !job.errands || static_cast<size_t>(stage) >= job.errands->size();
}

// The package the robot has on the map from the next step on.
int32_t next_package(const WindowJob& job, int32_t package, int32_t stage) {
  return finished(job, stage) ? NOWHERE : package;
}

// Near its package, the robot's way to a cell behind it from which a push
// brings it nearer its errand: standing beside it on the wrong side costs
// the walk around, so a robot is not content to wait there. Farther away,
// the walk to the package.
template <class WalkTo>
int32_t walk_behind(const CompetitionMap& map, const DistanceTable& pushes, int32_t robot, int32_t package,
                    const WalkTo& walk_to) {
  if (manhattan(map, robot, package) > 3) return std::max(walk_to(package) - 1, 0);
  const uint16_t here = pushes[static_cast<size_t>(package)];
  int32_t best = 4;
  for (const Heading d : HEADINGS) {
    const int32_t ahead = next_cell(map, package, d);
    if (ahead == NOWHERE || pushes[static_cast<size_t>(ahead)] + 1 != here) continue;
    const int32_t behind = next_cell(map, package, {-d.row, -d.column});
    if (behind == NOWHERE) continue;
    // Around the package, not through it: a cell on the far side is two steps more than Manhattan says.
    int32_t steps = manhattan(map, robot, behind);
    if (steps == 2 && manhattan(map, robot, ahead) == 0) steps = 4;
    best = std::min(best, steps);
  }
  return best;
}

int32_t estimate(const CompetitionMap& map, const WindowJob& job, int32_t robot, int32_t package, int32_t stage) {
  if (finished(job, stage)) return 0;
  const auto walk_to = [&](int32_t cell) -> int32_t {
    if (cell == job.approach_cell && job.approach) {
      const uint16_t d = (*job.approach)[static_cast<size_t>(robot)];
      return d == TOO_FAR ? manhattan(map, robot, cell) : d;
    }
    return manhattan(map, robot, cell);
  };
  if (!has_package_task(job)) return walk_to(job.approach_cell);
  // A robot standing where its package is to appear must step off first, or it never appears.
  if (package == NOWHERE) return (robot == job.pending ? 2 : walk_to(job.pending)) + (*job.pushes_after)[0];
  const DistanceTable& pushes = *job.pushes[static_cast<size_t>(stage - job.stage)];
  const uint16_t d = pushes[static_cast<size_t>(package)];
  if (d == TOO_FAR) return UNREACHABLE;
  return d + (*job.pushes_after)[static_cast<size_t>(stage)] + walk_behind(map, pushes, robot, package, walk_to);
}

uint64_t state_key(int32_t time, int32_t stage_offset, int32_t robot, int32_t package) {
  return (static_cast<uint64_t>(time) << 57) | (static_cast<uint64_t>(std::min(stage_offset, 3)) << 55) |
         (static_cast<uint64_t>(robot) << CELL_BITS) | (static_cast<uint64_t>(package + 1) & CELL_MASK);
}

// Adds the key; false when it was there already. Keys are never 0: a
// package of NOWHERE stores as 0, a robot cell 0 at time 0 and stage 0 with
// it would be 0, so every key is stored plus one bit above the rest.
bool first_visit(WindowScratch& scratch, uint64_t key) {
  key |= uint64_t{1} << 54;
  const size_t mask = scratch.seen.size() - 1;
  size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  while (scratch.seen[slot] != 0) {
    if (scratch.seen[slot] == key) return false;
    slot = (slot + 1) & mask;
  }
  scratch.seen[slot] = key;
  scratch.seen_used.push_back(slot);
  return true;
}

bool before(const WindowScratch::Entry& a, const WindowScratch::Entry& b) {
  // A heap's top is its greatest: the lowest estimate, then the latest step, then the first made.
  if (a.f != b.f) return a.f > b.f;
  if (a.time != b.time) return a.time < b.time;
  return a.node > b.node;
}

WindowPath path_to(const WindowScratch& scratch, uint32_t node) {
  WindowPath path;
  for (int64_t at = node; at >= 0; at = scratch.nodes[static_cast<size_t>(at)].parent) {
    const WindowScratch::Node& n = scratch.nodes[static_cast<size_t>(at)];
    path.push_back({n.robot, n.package});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// The path to `node` followed by waits to the window's end, when the reservations leave them free.
std::optional<WindowPath> waited_out(const WindowScratch& scratch, uint32_t node, const WindowJob& job,
                                     const WindowReservations& reservations) {
  WindowPath path = path_to(scratch, node);
  const WindowScratch::Node& last = scratch.nodes[node];
  const WindowStep stay{last.robot, next_package(job, last.package, last.stage)};
  for (int32_t t = last.time + 1; t <= reservations.window; ++t) {
    if (!may_stand(reservations, t, stay.robot)) return std::nullopt;
    if (stay.package != NOWHERE && !may_stand(reservations, t, stay.package)) return std::nullopt;
    path.push_back(stay);
  }
  return path;
}

}  // namespace

WindowPath waiting_path(const WindowJob& job, int32_t window) {
  WindowPath path(static_cast<size_t>(window) + 1,
                  WindowStep{job.start.robot, next_package(job, job.start.package, job.stage)});
  path[0] = job.start;
  return path;
}

WindowResult window_search(const CompetitionMap& map, const WindowJob& job, const WindowReservations& reservations,
                           const SearchBudget& budget, WindowScratch& scratch) {
  const int32_t window = reservations.window;
  scratch.nodes.clear();
  scratch.open.clear();
  for (const size_t slot : scratch.seen_used) scratch.seen[slot] = 0;
  scratch.seen_used.clear();
  const size_t wanted = std::bit_ceil(static_cast<size_t>(budget.expansions) * 8 + 64);
  if (scratch.seen.size() < wanted) scratch.seen.assign(wanted, 0);

  WindowResult result;
  const int32_t h0 = std::max(estimate(map, job, job.start.robot, job.start.package, job.stage), 0);
  scratch.nodes.push_back({0, job.start.robot, job.start.package, job.stage, -1});
  first_visit(scratch, state_key(0, 0, job.start.robot, job.start.package));
  scratch.open.push_back({h0, 0, 0});
  uint32_t best = 0;
  int64_t best_h = h0;

  while (!scratch.open.empty()) {
    if (result.expansions >= budget.expansions || (budget.remaining && *budget.remaining == 0)) {
      result.end = WindowEnd::Cut;
      break;
    }
    if (budget.deadline && (result.expansions & 63) == 63 && std::chrono::steady_clock::now() >= *budget.deadline) {
      result.end = WindowEnd::Halted;
      break;
    }
    std::pop_heap(scratch.open.begin(), scratch.open.end(), before);
    const WindowScratch::Entry entry = scratch.open.back();
    scratch.open.pop_back();
    ++result.expansions;
    if (budget.remaining) --*budget.remaining;
    const WindowScratch::Node node = scratch.nodes[entry.node];
    const int64_t h = entry.f - node.time;
    if (node.time > scratch.nodes[best].time || (node.time == scratch.nodes[best].time && h < best_h)) {
      best = entry.node;
      best_h = h;
    }
    if (node.time == window) {
      result.path = path_to(scratch, entry.node);
      return result;
    }
    const int32_t t = node.time + 1;
    const int32_t package = next_package(job, node.package, node.stage);
    for (int action = 0; action < 5; ++action) {
      int32_t robot = node.robot;
      int32_t moved_package = package;
      if (action > 0) {
        const Heading d = HEADINGS[static_cast<size_t>(action - 1)];
        robot = next_cell(map, node.robot, d);
        if (robot == NOWHERE || (robot == job.pending && robot != node.robot)) continue;
        if (package != NOWHERE && robot == package) {
          moved_package = next_cell(map, package, d);
          if (moved_package == NOWHERE) continue;
        }
      }
      if (!may_stand(reservations, t, robot)) continue;
      if (moved_package != NOWHERE && !may_stand(reservations, t, moved_package)) continue;
      if (robot != node.robot && swaps(reservations, t, node.robot, robot)) continue;
      if (moved_package != package && swaps(reservations, t, package, moved_package)) continue;
      const int32_t stage = job.errands ? advanced_stage(*job.errands, node.stage, robot, moved_package) : 0;
      const int32_t h_next = estimate(map, job, robot, moved_package, stage);
      if (h_next == UNREACHABLE) continue;
      if (!first_visit(scratch, state_key(t, stage - job.stage, robot, moved_package))) continue;
      const uint32_t index = static_cast<uint32_t>(scratch.nodes.size());
      scratch.nodes.push_back({t, robot, moved_package, stage, static_cast<int32_t>(entry.node)});
      scratch.open.push_back({int64_t{t} + h_next, t, index});
      std::push_heap(scratch.open.begin(), scratch.open.end(), before);
    }
  }
  if (result.end == WindowEnd::Reached) result.end = WindowEnd::Cut;  // the open list ran dry: boxed in
  if (auto path = waited_out(scratch, best, job, reservations)) {
    result.path = std::move(*path);
  } else {
    result.path = waiting_path(job, window);
  }
  return result;
}
