#include "fleet/collision_repair.h"

#include <algorithm>

#include "fleet/path_table.h"
#include "fleet/repair_search.h"
#include "fleet/shuffle.h"

namespace {

// A group is the colliding robot and at most this many robots it meets or passes.
constexpr size_t PARTNERS = 5;
// Steps one collision is worth to the search: high enough that a detour of a
// few steps wins over a collision, low enough that a robot boxed in still
// finds a path through the fewest robots quickly.
constexpr int32_t PENALTY = 16;
// The penalty doubles after every STALE_STEP rounds without fewer collisions, at most this many times.
constexpr uint64_t MOST_DOUBLINGS = 6;
constexpr uint64_t STALE_STEP = 50;

void sort_unique(std::vector<AgentId>& robots) {
  std::sort(robots.begin(), robots.end());
  robots.erase(std::unique(robots.begin(), robots.end()), robots.end());
}

struct Repair {
  const FleetProblem& problem;
  const std::vector<uint8_t>& goals;
  std::vector<IndexPath>& paths;
  const RepairBudget& budget;
  SplitMix64& random;
  PathTable table;
  TimedScratch scratch{};
  RepairResult result{};

  // With `resume`, the last search (the same robot and penalty, Capped) goes on up to the new cap.
  TimedResult plan(AgentId robot, uint64_t cap, int32_t penalty, bool resume = false) {
    const RepairLimits limits{.expansions = cap, .halt = budget.halt, .penalty = penalty, .keep_clear = &goals};
    const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
    TimedResult found = resume ? resume_repair_search(problem.grid, job, robot, table, limits, scratch)
                               : repair_search(problem.grid, job, robot, table, limits, scratch);
    // A resumed search counts as the fresh one it stands for, so that the
    // budget over all searches, and with it the plan, does not depend on it.
    result.expansions += found.expansions;
    return found;
  }

  // The collisions of the group's paths, and the robots they meet.
  uint32_t collisions_of(const std::vector<AgentId>& group, std::vector<AgentId>& met) const {
    uint32_t count = 0;
    for (const AgentId robot : group) count += path_collisions(table, robot, paths[static_cast<size_t>(robot)], &met);
    return count;
  }

  // A robot not planned yet, standing on its start cells for good: the
  // robots planned before it keep off them where they can, or one that must
  // pass there first would be shut in (a package waiting in front of it).
  IndexPath standing(AgentId robot) const {
    const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
    return {{job.start, job.package == FLEET_NO_CELL ? job.start : job.package}};
  }

  // Plans the robots one after another, each standing on its start cells
  // until its turn; false, with nothing planned held, when a search fails.
  bool plan_in_turn(const std::vector<AgentId>& group, int32_t penalty, int32_t fallback_penalty) {
    for (const AgentId robot : group) add_path(table, robot, standing(robot));
    size_t planned = 0;
    for (; planned < group.size(); ++planned) {
      const AgentId robot = group[planned];
      remove_path(table, robot, standing(robot));
      // A path that meets nobody is what every collision count wants, and its
      // search is the quickest when one exists; else collisions are weighed.
      TimedResult found = plan(robot, budget.expansions, NO_COLLISIONS);
      if (found.end != SearchEnd::Found && found.end != SearchEnd::Halted)
        found = plan(robot, budget.expansions, penalty);
      if (found.end == SearchEnd::Capped)
        found = plan(robot, budget.expansions * 4, fallback_penalty, fallback_penalty == penalty);
      if (found.end != SearchEnd::Found) break;
      paths[static_cast<size_t>(robot)] = std::move(found.path);
      add_path(table, robot, paths[static_cast<size_t>(robot)]);
    }
    if (planned == group.size()) return true;
    for (size_t i = 0; i < planned; ++i) remove_path(table, group[i], paths[static_cast<size_t>(group[i])]);
    for (size_t i = planned + 1; i < group.size(); ++i) remove_path(table, group[i], standing(group[i]));
    return false;
  }

  // Plans the group again in a random order; false (and the old paths back) when a search fails.
  bool replan(std::vector<AgentId> group, int32_t penalty) {
    std::vector<IndexPath> old;
    for (const AgentId robot : group) {
      old.push_back(paths[static_cast<size_t>(robot)]);
      remove_path(table, robot, paths[static_cast<size_t>(robot)]);
    }
    const std::vector<AgentId> members = group;
    shuffle(group, random);
    if (plan_in_turn(group, penalty, penalty)) return true;
    for (size_t i = 0; i < members.size(); ++i) {
      paths[static_cast<size_t>(members[i])] = std::move(old[i]);
      add_path(table, members[i], paths[static_cast<size_t>(members[i])]);
    }
    return false;
  }

  void restore(const std::vector<AgentId>& group, std::vector<IndexPath>& old) {
    for (size_t i = 0; i < group.size(); ++i) {
      remove_path(table, group[i], paths[static_cast<size_t>(group[i])]);
      paths[static_cast<size_t>(group[i])] = std::move(old[i]);
      add_path(table, group[i], paths[static_cast<size_t>(group[i])]);
    }
  }

  // The robots other than `robot` on or beside a cell of its path at the same
  // step or one before or after, ascending: those that may have to make room
  // or go at another time, though they need not collide with it.
  std::vector<AgentId> robots_beside(AgentId robot) const {
    std::vector<AgentId> near;
    const IndexPath& path = paths[static_cast<size_t>(robot)];
    for (int32_t time = 0; time < static_cast<int32_t>(path.size()); ++time) {
      const int32_t cell = path[static_cast<size_t>(time)].robot;
      for (int direction = -1; direction < 4; ++direction) {
        const int32_t at = direction < 0 ? cell : neighbour(problem.grid, cell, direction);
        if (at == FLEET_NO_CELL) continue;
        for (int32_t when = std::max(0, time - 1); when <= time + 1; ++when) robots_at(table, when, at, near);
      }
    }
    near.erase(std::remove(near.begin(), near.end(), robot), near.end());
    sort_unique(near);
    return near;
  }

  void run() {
    const size_t robots = problem.jobs.size();
    for (size_t robot = 0; robot < robots; ++robot) {
      if (budget.halt.due_at(robot)) return;
      if (!paths[robot].empty()) add_path(table, static_cast<AgentId>(robot), paths[robot]);
    }
    std::vector<AgentId> unplanned;
    for (size_t robot = 0; robot < robots; ++robot)
      if (paths[robot].empty()) unplanned.push_back(static_cast<AgentId>(robot));
    // A robot boxed in by many others may need a long search to weigh them
    // all; one that ignores them is quick, and the rounds sort it out.
    if (!plan_in_turn(unplanned, PENALTY, 0)) return;
    std::vector<uint32_t> counts(robots, 0);
    for (size_t robot = 0; robot < robots; ++robot) {
      if (budget.halt.due_at(robot)) return;
      counts[robot] = path_collisions(table, static_cast<AgentId>(robot), paths[robot], nullptr);
    }
    uint64_t total = 0;
    for (const uint32_t count : counts) total += count;
    uint64_t best = total, stale = 0;
    std::vector<AgentId> colliding, met, touched;
    while (total > 0) {
      if (result.rounds >= budget.rounds || stale >= budget.stale_rounds ||
          result.expansions >= budget.total_expansions || budget.halt.due()) {
        for (size_t robot = 0; robot < robots; ++robot)
          if (counts[robot]) result.colliding.push_back(static_cast<AgentId>(robot));
        return;
      }
      ++result.rounds;
      colliding.clear();
      for (size_t robot = 0; robot < robots; ++robot)
        if (counts[robot]) colliding.push_back(static_cast<AgentId>(robot));
      const AgentId chosen = colliding[random.next() % colliding.size()];
      met.clear();
      path_collisions(table, chosen, paths[static_cast<size_t>(chosen)], &met);
      sort_unique(met);
      shuffle(met, random);
      // Half the time the robot is planned again alone among the others' paths:
      // two robots planned afresh in turn can miss an order that needs each
      // to know the other's path (one pushes, steps aside, the other follows).
      // The others are the robots it meets, then robots beside its path.
      std::vector<AgentId> group{chosen};
      if (random.next() % 2) {
        std::vector<AgentId> near = robots_beside(chosen);
        shuffle(near, random);
        met.insert(met.end(), near.begin(), near.end());
        for (const AgentId other : met)
          if (group.size() <= PARTNERS && std::find(group.begin(), group.end(), other) == group.end())
            group.push_back(other);
      }
      touched.clear();
      const uint32_t before = collisions_of(group, touched);
      std::vector<IndexPath> old;
      for (const AgentId robot : group) old.push_back(paths[static_cast<size_t>(robot)]);
      // Collisions grow dearer while none go away: two robots may need one to wait long for the other.
      const int32_t penalty = PENALTY << std::min<uint64_t>(MOST_DOUBLINGS, stale / STALE_STEP);
      if (!replan(group, penalty)) {
        ++stale;
        continue;
      }
      if (collisions_of(group, touched) > before) {
        restore(group, old);
        ++stale;
        continue;
      }
      touched.insert(touched.end(), group.begin(), group.end());
      sort_unique(touched);
      for (const AgentId robot : touched) {
        const auto r = static_cast<size_t>(robot);
        total -= counts[r];
        counts[r] = path_collisions(table, robot, paths[r], nullptr);
        total += counts[r];
      }
      if (total < best) {
        best = total;
        stale = 0;
      } else {
        ++stale;
      }
    }
    result.solved = true;
  }
};

}  // namespace

RepairResult repair_collisions(const FleetProblem& problem, const std::vector<uint8_t>& goals,
                               std::vector<IndexPath>& paths, const RepairBudget& budget, SplitMix64& random) {
  // On the largest maps the table alone takes a while to make.
  if (budget.halt.due()) return {};
  Repair repair{.problem = problem,
                .goals = goals,
                .paths = paths,
                .budget = budget,
                .random = random,
                .table = empty_path_table(grid_size(problem.grid))};
  repair.run();
  return repair.result;
}
