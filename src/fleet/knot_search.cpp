#include "fleet/knot_search.h"

#include <algorithm>
#include <bit>

#include "fleet/going_on.h"
#include "fleet/part_orders.h"
#include "fleet/path_table.h"

namespace {

enum class Role : uint8_t { Fixed, Member, GivesWay };

// Orders of the knot's robots tried before their joint search, and the
// outside robots that may join them there.
constexpr uint64_t KNOT_ORDERS = 32;
constexpr size_t KNOT_ORDER_JOINING = 8;
// The orders of one group search at most this many robots' full budgets in
// all: a big knot's orders must not take the time its joint search needs.
constexpr uint64_t KNOT_ORDER_SEARCHES = 32;
// A group of at most this many robots tells its configurations apart by
// their step too: it must be able to wait all together while the others pass.
constexpr size_t KNOT_TIMED_MOST = 4;

// The joint search's share of the knot's budget, for a group of `members`.
JointBudget joint_budget(const KnotBudget& budget, size_t members) {
  return {.iterations = budget.iterations,
          .bytes = budget.bytes,
          .fixings_per_configuration = budget.fixings_per_configuration,
          .timeless = budget.timeless && members > KNOT_TIMED_MOST,
          .halt = budget.halt};
}

// The robots that give way, planned again one by one among all paths held:
// those with packages first, each in ascending order. Their new paths when
// all find one; else none are kept and `failed` names those that found none.
bool plan_giving_way(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                     const std::vector<AgentId>& giving_way, const KnotBudget& budget, TimedScratch& timed,
                     std::vector<IndexPath>& found, std::vector<AgentId>& failed, KnotResult& result) {
  std::vector<AgentId> order;
  for (const bool pushers : {true, false})
    for (const AgentId robot : giving_way)
      if ((problem.jobs[static_cast<size_t>(robot)].package != FLEET_NO_CELL) == pushers) order.push_back(robot);
  found.assign(order.size(), {});
  std::vector<size_t> held;
  for (size_t k = 0; k < order.size(); ++k) {
    const SearchLimits limits{.expansions = budget.expansions, .halt = budget.halt, .keep_clear = &goals};
    TimedResult path = timed_search(problem.grid, problem.jobs[static_cast<size_t>(order[k])], around, limits, timed);
    result.expansions += path.expansions;
    if (path.end != SearchEnd::Found) {
      failed.push_back(order[k]);
      continue;
    }
    reserve_path(around, order[k], path.path);
    held.push_back(k);
    found[k] = std::move(path.path);
  }
  for (const size_t k : held) release_path(around, found[k]);
  if (!failed.empty()) return false;
  std::vector<IndexPath> by_robot;
  for (const AgentId robot : giving_way)
    by_robot.push_back(
        std::move(found[static_cast<size_t>(std::find(order.begin(), order.end(), robot) - order.begin())]));
  found = std::move(by_robot);
  return true;
}

// Robots whose boxes (of their paths, package starts and goals) come this near share a part of the knot.
constexpr int32_t PART_MARGIN = 2;

struct Box {
  int32_t top, left, bottom, right;
};

Box box_of(const FleetGrid& grid, const RobotJob& job, const IndexPath& path) {
  Box box{grid.height, grid.width, -1, -1};
  const auto take = [&](int32_t cell) {
    if (cell == FLEET_NO_CELL || cell >= grid.height * grid.width) return;
    box.top = std::min(box.top, cell / grid.width);
    box.bottom = std::max(box.bottom, cell / grid.width);
    box.left = std::min(box.left, cell % grid.width);
    box.right = std::max(box.right, cell % grid.width);
  };
  take(job.goal);
  for (const IndexStep& step : path) {
    take(step.robot);
    take(step.package);
  }
  return box;
}

bool near(const Box& a, const Box& b) {
  return a.top <= b.bottom + PART_MARGIN && b.top <= a.bottom + PART_MARGIN && a.left <= b.right + PART_MARGIN &&
         b.left <= a.right + PART_MARGIN;
}

// The knot's robots split by whom their paths collide with or come near:
// each part is searched on its own, so that one part's joint moves do not
// multiply with another's far away. Parts in order of their lowest robot, each ascending.
std::vector<std::vector<AgentId>> knot_parts(const FleetProblem& problem, const std::vector<IndexPath>& paths,
                                             const std::vector<AgentId>& knot) {
  PathTable table = empty_path_table(grid_size(problem.grid));
  for (size_t robot = 0; robot < paths.size(); ++robot)
    if (!paths[robot].empty()) add_path(table, static_cast<AgentId>(robot), paths[robot]);
  std::vector<int32_t> part(problem.jobs.size(), -1);
  for (size_t k = 0; k < knot.size(); ++k) part[static_cast<size_t>(knot[k])] = static_cast<int32_t>(k);
  std::vector<int32_t> parent(knot.size());
  for (size_t k = 0; k < knot.size(); ++k) parent[k] = static_cast<int32_t>(k);
  const auto root = [&](int32_t k) {
    while (parent[static_cast<size_t>(k)] != k) k = parent[static_cast<size_t>(k)];
    return k;
  };
  std::vector<AgentId> met;
  for (size_t k = 0; k < knot.size(); ++k) {
    met.clear();
    const IndexPath& path = paths[static_cast<size_t>(knot[k])];
    if (path.empty()) continue;
    path_collisions(table, knot[k], path, &met);
    for (const AgentId other : met) {
      const int32_t j = part[static_cast<size_t>(other)];
      if (j >= 0) parent[static_cast<size_t>(root(j))] = root(static_cast<int32_t>(k));
    }
  }
  std::vector<Box> boxes;
  for (const AgentId robot : knot)
    boxes.push_back(box_of(problem.grid, problem.jobs[static_cast<size_t>(robot)], paths[static_cast<size_t>(robot)]));
  for (size_t a = 0; a < knot.size(); ++a)
    for (size_t b = a + 1; b < knot.size(); ++b)
      if (near(boxes[a], boxes[b]))
        parent[static_cast<size_t>(root(static_cast<int32_t>(a)))] = root(static_cast<int32_t>(b));
  std::vector<AgentId> sorted = knot;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::vector<AgentId>> parts;
  std::vector<int32_t> index(knot.size(), -1);
  for (const AgentId robot : sorted) {
    const auto r = static_cast<size_t>(root(part[static_cast<size_t>(robot)]));
    if (index[r] < 0) {
      index[r] = static_cast<int32_t>(parts.size());
      parts.emplace_back();
    }
    parts[static_cast<size_t>(index[r])].push_back(robot);
  }
  return parts;
}

// A knot can need an outside robot retimed or moved on as a pusher, which
// one that only makes way cannot be. The first blockers named are tried as
// full members of the group, in sets smallest first, each with the round's
// budget: a small set keeps the joint moves few. Found: the group's and the
// joined robots' new paths are in `paths`; else nothing changed.
constexpr size_t JOINING_BLOCKERS = 5;

JointResult search_with_blockers(const FleetProblem& problem, const JointGroup& group,
                                 const std::vector<AgentId>& blockers, const std::vector<Role>& role,
                                 std::vector<IndexPath>& paths, Reservations& around, const KnotBudget& budget,
                                 JointScratch& scratch) {
  std::vector<AgentId> named;
  for (const AgentId robot : blockers)
    if (named.size() < JOINING_BLOCKERS && role[static_cast<size_t>(robot)] == Role::Fixed) named.push_back(robot);
  JointResult spent;
  const auto sets = uint32_t{1} << named.size();
  for (size_t size = 1; size <= named.size(); ++size)
    for (uint32_t set = 1; set < sets; ++set) {
      if (static_cast<size_t>(std::popcount(set)) != size) continue;
      JointGroup searched = group;
      for (size_t k = 0; k < named.size(); ++k)
        if ((set >> k & 1U) != 0) {
          searched.members.push_back(named[k]);
          release_path(around, paths[static_cast<size_t>(named[k])]);
        }
      JointResult joint = joint_search(problem, searched, joint_budget(budget, searched.members.size()), scratch);
      spent.iterations += joint.iterations;
      for (size_t k = group.members.size(); k < searched.members.size(); ++k)
        reserve_path(around, searched.members[k], paths[static_cast<size_t>(searched.members[k])]);
      if (joint.end == JointEnd::Halted || joint.end == JointEnd::Found) {
        if (joint.end == JointEnd::Found)
          for (size_t k = 0; k < searched.members.size(); ++k)
            paths[static_cast<size_t>(searched.members[k])] = std::move(joint.paths[k]);
        joint.iterations = spent.iterations;
        return joint;
      }
    }
  return spent;
}

KnotResult untie_group(const FleetProblem& problem, const std::vector<uint8_t>& goals, std::vector<IndexPath>& paths,
                       const std::vector<AgentId>& knot, const KnotBudget& budget, JointScratch& scratch) {
  KnotResult result;
  JointGroup group{.members = knot, .around = nullptr, .keep_clear = &goals};
  std::sort(group.members.begin(), group.members.end());
  std::vector<AgentId> giving_way;
  std::vector<Role> role(problem.jobs.size(), Role::Fixed);
  for (const AgentId robot : group.members) role[static_cast<size_t>(robot)] = Role::Member;
  Reservations around = empty_reservations(grid_size(problem.grid));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (role[robot] == Role::Fixed && !paths[robot].empty())
      reserve_path(around, static_cast<AgentId>(robot), paths[robot]);
  group.around = &around;
  TimedScratch timed;
  // Most knots are a matter of order, which a few orders settle quickly.
  const OrderResult ordered = plan_in_orders(problem, goals, around, paths, group.members,
                                             OrderBudget{.orders = KNOT_ORDERS,
                                                         .expansions = budget.expansions,
                                                         .total_expansions = KNOT_ORDER_SEARCHES * budget.expansions,
                                                         .most_robots = group.members.size() + KNOT_ORDER_JOINING,
                                                         .halt = budget.halt},
                                             timed);
  result.expansions += ordered.expansions;
  if (ordered.halted) {
    result.halted = true;
    return result;
  }
  if (ordered.solved) {
    for (size_t k = 0; k < ordered.robots.size(); ++k) paths[static_cast<size_t>(ordered.robots[k])] = ordered.paths[k];
    result.solved = true;
    // The outside robots that joined the orders gave way to the knot.
    result.members = group.members.size();
    result.gave_way = ordered.robots.size() - group.members.size();
    return result;
  }
  const auto search = [&](const JointGroup& searched) {
    JointResult joint = joint_search(problem, searched, joint_budget(budget, group.members.size()), scratch);
    result.iterations += joint.iterations;
    return joint;
  };
  for (uint64_t round = 0; round < budget.rounds && !group.members.empty(); ++round) {
    const JointResult joint = search(group);
    result.members = group.members.size();
    result.gave_way = giving_way.size();
    if (joint.end == JointEnd::Halted) {
      result.halted = true;
      return result;
    }
    std::vector<AgentId> failed;
    if (joint.end == JointEnd::Found) {
      for (size_t k = 0; k < group.members.size(); ++k) reserve_path(around, group.members[k], joint.paths[k]);
      // The robots that gave way find their ways round the group's new paths
      // in whichever order works, outside robots in their way joining them
      // (the members too: `paths` holds what `around` does while they plan).
      std::vector<IndexPath> held = joint.paths;
      for (size_t k = 0; k < group.members.size(); ++k)
        std::swap(paths[static_cast<size_t>(group.members[k])], held[k]);
      const OrderResult ordered_way =
          plan_in_orders(problem, goals, around, paths, giving_way,
                         OrderBudget{.orders = KNOT_ORDERS,
                                     .expansions = budget.expansions,
                                     .total_expansions = KNOT_ORDER_SEARCHES * budget.expansions,
                                     .most_robots = giving_way.size() + KNOT_ORDER_JOINING,
                                     .halt = budget.halt},
                         timed);
      result.expansions += ordered_way.expansions;
      if (ordered_way.solved) {
        for (size_t k = 0; k < ordered_way.robots.size(); ++k)
          paths[static_cast<size_t>(ordered_way.robots[k])] = ordered_way.paths[k];
        result.solved = true;
        return result;
      }
      for (size_t k = 0; k < group.members.size(); ++k)
        std::swap(paths[static_cast<size_t>(group.members[k])], held[k]);
      std::vector<IndexPath> found;
      const bool all = !ordered_way.halted &&
                       plan_giving_way(problem, goals, around, giving_way, budget, timed, found, failed, result);
      if (budget.halt.due()) {
        result.halted = true;
        return result;
      }
      if (all) {
        for (size_t k = 0; k < group.members.size(); ++k) paths[static_cast<size_t>(group.members[k])] = joint.paths[k];
        for (size_t k = 0; k < giving_way.size(); ++k) paths[static_cast<size_t>(giving_way[k])] = std::move(found[k]);
        result.solved = true;
        return result;
      }
      for (size_t k = 0; k < group.members.size(); ++k) release_path(around, joint.paths[k]);
    }
    // Planned again from their starts, the robots that gave way may find
    // their cells run over or their ways shut by the group's new paths. In
    // a search of their own they move with the group, only making way, and
    // then go on alone from where it leaves them.
    if (!giving_way.empty()) {
      JointGroup searched = group;
      searched.members.insert(searched.members.end(), giving_way.begin(), giving_way.end());
      searched.yielding = giving_way.size();
      const JointResult made_way = search(searched);
      if (made_way.end == JointEnd::Halted) {
        result.halted = true;
        return result;
      }
      if (made_way.end == JointEnd::Found) {
        const auto members = static_cast<std::ptrdiff_t>(group.members.size());
        for (size_t k = 0; k < group.members.size(); ++k) reserve_path(around, group.members[k], made_way.paths[k]);
        const std::vector<IndexPath> yielded(made_way.paths.begin() + members, made_way.paths.end());
        GoingOn going = go_on_alone(problem, goals, around, giving_way, yielded, budget.expansions, budget.halt, timed);
        result.expansions += going.expansions;
        for (size_t k = 0; k < group.members.size(); ++k) release_path(around, made_way.paths[k]);
        if (going.paths) {
          for (size_t k = 0; k < group.members.size(); ++k)
            paths[static_cast<size_t>(group.members[k])] = made_way.paths[k];
          for (size_t k = 0; k < giving_way.size(); ++k) paths[static_cast<size_t>(giving_way[k])] = (*going.paths)[k];
          result.solved = true;
          return result;
        }
        if (budget.halt.due()) {
          result.halted = true;
          return result;
        }
      }
    }
    if (joint.end == JointEnd::Found) {
      // Those that found no way round the group's new paths plan with it.
      for (const AgentId robot : failed) {
        role[static_cast<size_t>(robot)] = Role::Member;
        giving_way.erase(std::find(giving_way.begin(), giving_way.end(), robot));
        group.members.push_back(robot);
      }
      continue;
    }
    if (round == 0 && giving_way.empty()) {
      const JointResult joined =
          search_with_blockers(problem, group, joint.blockers, role, paths, around, budget, scratch);
      result.iterations += joined.iterations;
      if (joined.end == JointEnd::Halted) {
        result.halted = true;
        return result;
      }
      if (joined.end == JointEnd::Found) {
        result.members = joined.paths.size();
        result.solved = true;
        return result;
      }
    }
    size_t taken = 0;
    for (const AgentId robot : joint.blockers) {
      if (taken == budget.grow_by) break;
      if (role[static_cast<size_t>(robot)] != Role::Fixed) continue;
      role[static_cast<size_t>(robot)] = Role::GivesWay;
      release_path(around, paths[static_cast<size_t>(robot)]);
      giving_way.push_back(robot);
      ++taken;
    }
    if (taken == 0) break;
  }
  return result;
}

}  // namespace

KnotResult untie_knot(const FleetProblem& problem, const std::vector<uint8_t>& goals, std::vector<IndexPath>& paths,
                      const std::vector<AgentId>& knot, const KnotBudget& budget, JointScratch& scratch) {
  // A robot without a path could meet any of the others: the knot stays whole.
  const bool all_held =
      std::none_of(knot.begin(), knot.end(), [&](AgentId robot) { return paths[static_cast<size_t>(robot)].empty(); });
  const std::vector<std::vector<AgentId>> parts =
      all_held ? knot_parts(problem, paths, knot) : std::vector<std::vector<AgentId>>{};
  if (parts.size() <= 1) {
    KnotResult whole = untie_group(problem, goals, paths, knot, budget, scratch);
    whole.parts = 1;
    whole.untied = whole.solved ? 1 : 0;
    return whole;
  }
  // The parts not untied yet are left out while one part is searched: their
  // robots' paths collide, and each is planned again among the paths found before it.
  std::vector<IndexPath> trial = paths;
  for (const AgentId robot : knot) trial[static_cast<size_t>(robot)].clear();
  KnotResult result;
  result.parts = parts.size();
  std::vector<const std::vector<AgentId>*> held_out;
  for (const std::vector<AgentId>& part : parts) {
    for (const AgentId robot : part) trial[static_cast<size_t>(robot)] = paths[static_cast<size_t>(robot)];
    const KnotResult untied = untie_group(problem, goals, trial, part, budget, scratch);
    result.iterations += untied.iterations;
    result.expansions += untied.expansions;
    result.members = std::max(result.members, untied.members);
    result.gave_way += untied.gave_way;
    if (untied.halted) {
      result.halted = true;
      return result;
    }
    if (untied.solved) {
      ++result.untied;
      continue;
    }
    if (!budget.keep_progress) return result;
    // Left out like the parts still to come, so that those plan round none of its colliding paths.
    held_out.push_back(&part);
    for (const AgentId robot : part) trial[static_cast<size_t>(robot)].clear();
  }
  for (const std::vector<AgentId>* part : held_out)
    for (const AgentId robot : *part) {
      trial[static_cast<size_t>(robot)] = paths[static_cast<size_t>(robot)];
      result.held_out.push_back(robot);
    }
  std::sort(result.held_out.begin(), result.held_out.end());
  result.solved = held_out.empty();
  if (result.solved || result.untied > 0) paths = std::move(trial);
  return result;
}
