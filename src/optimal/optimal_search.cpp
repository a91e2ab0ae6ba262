// The high level: a best-first search over constraint sets. Optimal mode
// takes the node with the lowest cost plus cardinal-conflict bound and
// splits it on a cardinal conflict first; bounded mode keeps a focal list of
// the nodes within the suboptimality of the lowest lower bound and takes the
// one with the fewest conflicting pairs.
//
// Optimal mode splits a conflict of two robots' bodies on cell v at time t
// (one not split as a resting robot's or a corridor's) disjointly: in the
// first child robot a has no body on v at t; in the second a has one there
// (a demand) and b none. A plan without this conflict has a off v at t, so it
// lies below the first, or a on v at t and then b off it, so it lies below the
// second, and never below both: the children keep every plan, so the lowest
// cost is kept, and their searches never repeat each other's. The second
// keeps a's path, which holds v at t: cheapest under the parent's
// constraints and keeping the demand, it is cheapest under the child's. A
// later split of a and another robot on the same v and t makes the second
// child only, since a cannot be both on v and off it. Two bodies swapping
// cells split the same way, except that the demand is a's body on the cell
// it enters at t: a plan without the swap has a not making its move (the
// first child) or making it, so on that cell at t, and b not making its own
// (the second). Plans where a reaches that cell another way lie below both,
// so these children are not disjoint, but they keep every plan.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "coordinator/frozen_packages.h"
#include "optimal/corridor.h"
#include "optimal/joint_proof.h"
#include "optimal/mdd.h"
#include "optimal/optimal.h"
#include "optimal/pair_bound.h"
#include "optimal/path_conflicts.h"
#include "optimal/vertex_cover.h"

namespace {

using Clock = std::chrono::steady_clock;

// The caller's stop flag is set or the deadline has passed.
bool halt_due(const OptimalOptions& options) {
  if (options.stop && options.stop->load(std::memory_order_relaxed)) return true;
  return options.deadline && Clock::now() >= *options.deadline;
}

// An answer ended by the stop flag or the deadline, with the bound proven so far.
void mark_halted(OptimalAnswer& answer, const OptimalOptions& options, std::optional<uint64_t> bound) {
  const bool stopped = options.stop && options.stop->load(std::memory_order_relaxed);
  answer.outcome = stopped ? OptimalOutcome::Stopped : OptimalOutcome::TimeLimit;
  answer.reason = stopped ? "the search was stopped" : "the time limit was reached";
  answer.lower_bound = bound;
}

// Pair tables of at most this many entries per goal (32 MiB), and this many in all.
constexpr uint64_t MOST_PAIR_ENTRIES = uint64_t{1} << 24;
constexpr uint64_t MOST_ALL_PAIR_ENTRIES = uint64_t{1} << 28;
// Joint positions searched for a proof of no plan, and states a diagram may hold.
constexpr uint64_t MOST_JOINT_STATES = uint64_t{1} << 20;
constexpr uint64_t MOST_JOINT_WORK = uint64_t{1} << 23;
constexpr uint64_t MOST_DIAGRAM_STATES = uint64_t{1} << 18;

constexpr int32_t OPPOSITE[4] = {1, 0, 3, 2};

// The bounded search takes the node of the lowest bound every this many nodes.
constexpr uint64_t LOWEST_BOUND_EVERY = 4;
// A colliding pair alone is searched over at most this many nodes, and at most this many pairs.
constexpr uint64_t PAIR_NODE_BUDGET = 64;
// A robot's search inside a node's pair search expands at most this many states.
constexpr uint64_t PAIR_ROBOT_MOST_EXPANSIONS = 8192;

// A pair searched alone for a bound: a short search of its own, without the
// bounds that would search pairs again, halted as the whole search is.
OptimalOptions pair_options(const OptimalOptions& options) {
  OptimalOptions alone;
  alone.node_budget = PAIR_NODE_BUDGET;
  alone.deadline = options.deadline;
  alone.stop = options.stop;
  alone.pair_heuristic = false;
  alone.dependency_graph = false;
  // The bounded search's root pairs split as its own nodes do, one robot off the cell at a time.
  alone.disjoint_splits = false;
  return alone;
}

constexpr size_t MOST_PAIRS = 2048;
// Bounded: steps a replanned robot may take beyond its own share of the slack, while the bound has room.
constexpr int64_t SPARE_STEPS = 4;

// One robot's path in a node, shared by the node's descendants that keep it.
// The diagram summary is made for the constraints the path was planned
// under, which are those of every node holding the path.
struct RobotPlan {
  OptimalPath path;
  int32_t cost = 0;
  int32_t lower_bound = 0;
  bool summarized = false;
  MddSummary summary;
};

// Constraints every node of a search starts with, per robot: those of a
// larger search's node when a pair of its robots is searched alone.
using SeedConstraints = std::vector<std::vector<OptimalConstraint>>;

OptimalAnswer search_jobs(const OptimalGrid& grid, const std::vector<OptimalJob>& jobs, const SeedConstraints& seeds,
                          const OptimalOptions& options, ArrivalTables& arrivals, LowLevelScratch& low);

// A pair's proven cost alone when it has no plan at all under its constraints.
constexpr int64_t NO_PAIR_PLAN = -1;

struct HighNode {
  int32_t parent = -1;
  bool constrained = false;
  OptimalConstraint added;
  // a disjoint split's second child: the demand on the robot whose path it keeps
  std::optional<OptimalConstraint> pinned;
  std::vector<std::shared_ptr<RobotPlan>> plans;
  std::vector<PairConflict> conflicts;
  int64_t cost = 0;
  int64_t lower_bound = 0;  // of the sum of costs, the cardinal bound included
  int32_t cover = 0;
  int64_t dependency = 0;  // the bound from the colliding pairs searched alone
  bool dead = false;       // a colliding pair has no plan under the node's constraints
};

// A pair searched alone: its proven cost, and its plan when the search found a cheapest one.
struct PairMemo {
  int64_t together = 0;  // or NO_PAIR_PLAN
  std::shared_ptr<const std::vector<Path>> paths;
};

// Whether a path (standing on its last step after it) keeps a constraint.
bool path_keeps(const OptimalGrid& grid, const Path& path, const OptimalConstraint& constraint) {
  if ((constraint.span == ConstraintSpan::From || constraint.span == ConstraintSpan::Leave) && !path.empty()) {
    // From the constraint's time on: never on the cell (From), or off it at least once (Leave); the last
    // step stands for every time after the path.
    const Cell cell = grid.cell_of[static_cast<size_t>(constraint.cell)];
    const size_t last = std::max(static_cast<size_t>(constraint.time), path.size() - 1);
    for (size_t time = static_cast<size_t>(constraint.time); time <= last; ++time) {
      const Step& step = path[std::min(time, path.size() - 1)];
      const bool on = step.robot_cell == cell || step.package_cell == cell;
      if (on && constraint.span == ConstraintSpan::From) return false;
      if (!on && constraint.span == ConstraintSpan::Leave) return true;
    }
    return constraint.span == ConstraintSpan::From;
  }
  if (constraint.span == ConstraintSpan::Must) {
    if (path.empty()) return false;
    const Cell cell = grid.cell_of[static_cast<size_t>(constraint.cell)];
    const Step& step = path[std::min(static_cast<size_t>(constraint.time), path.size() - 1)];
    return step.robot_cell == cell || step.package_cell == cell;
  }
  if (constraint.span == ConstraintSpan::Range && !path.empty()) {
    const Cell cell = grid.cell_of[static_cast<size_t>(constraint.cell)];
    for (int32_t time = constraint.time; time <= constraint.until; ++time) {
      const Step& step = path[std::min(static_cast<size_t>(time), path.size() - 1)];
      if (step.robot_cell == cell || step.package_cell == cell) return false;
    }
    return true;
  }
  if (constraint.span != ConstraintSpan::At || path.empty()) return false;
  const auto time = static_cast<size_t>(constraint.time);
  const Cell cell = grid.cell_of[static_cast<size_t>(constraint.cell)];
  if (!constraint.edge) {
    const Step& step = path[std::min(time, path.size() - 1)];
    return step.robot_cell != cell && step.package_cell != cell;
  }
  if (time == 0 || time >= path.size()) return true;
  const Cell to = grid.cell_of[static_cast<size_t>(
      grid.next[static_cast<size_t>(constraint.cell)][static_cast<size_t>(constraint.direction)])];
  const Step& before = path[time - 1];
  const Step& after = path[time];
  return !(before.robot_cell == cell && after.robot_cell == to) && !(before.package_cell == cell && after.package_cell == to);
}

// A fixed order of one robot's constraints, whichever way down they were added.
bool constraint_order(const OptimalConstraint& a, const OptimalConstraint& b) {
  return std::tuple{a.time, a.edge, a.cell, a.direction, a.span, a.until} <
         std::tuple{b.time, b.edge, b.cell, b.direction, b.span, b.until};
}

// Constraint lists kept per robot under which it has no path.
constexpr size_t MOST_DEAD_ENDS = 1024;

enum class Kind { Cardinal = 0, SemiCardinal = 1, NonCardinal = 2 };

struct Search {
  const OptimalGrid& grid;
  const std::vector<OptimalJob>& jobs;
  const SeedConstraints& seeds;
  const OptimalOptions& options;
  OptimalStats& stats;
  std::function<bool()> halted;
  bool optimal_mode = true;
  std::vector<HighNode> nodes;
  PairConflictScratch scratch;
  OthersTable others;
  int64_t pair_extra = 0;  // the root's bound from pairs searched alone
  // Two robots and their constraints, sorted -> the pair's proven cost alone, or NO_PAIR_PLAN.
  std::unordered_map<std::string, PairMemo> pair_memo;
  ArrivalTables& arrivals;  // shared with the pairs' short searches
  LowLevelScratch& low;     // likewise
  // (robot, cell) whose split as a resting robot sent a search past its expansions, split one step at a time since
  std::set<std::pair<int32_t, int32_t>> resting_gave_up;
  // Per robot: sorted constraint lists under which it has no path; so has it under any that include one.
  std::unordered_map<int32_t, std::vector<std::vector<OptimalConstraint>>> dead_ends;

  ConstraintTable constraints_of(int32_t at, int32_t robot) const {
    ConstraintTable table;
    if (!seeds.empty())
      for (const OptimalConstraint& seed : seeds[static_cast<size_t>(robot)]) add_constraint(table, seed);
    for (int32_t node = at; node >= 0; node = nodes[static_cast<size_t>(node)].parent) {
      const HighNode& high = nodes[static_cast<size_t>(node)];
      if (high.constrained && high.added.robot == robot) add_constraint(table, high.added);
      if (high.pinned && high.pinned->robot == robot) add_constraint(table, *high.pinned);
    }
    return table;
  }

  // The constraints of a robot in a node, in a fixed order whichever way down they were added.
  std::vector<OptimalConstraint> constraint_list(int32_t at, int32_t robot) const {
    std::vector<OptimalConstraint> list;
    if (!seeds.empty()) list = seeds[static_cast<size_t>(robot)];
    for (int32_t node = at; node >= 0; node = nodes[static_cast<size_t>(node)].parent) {
      const HighNode& high = nodes[static_cast<size_t>(node)];
      if (high.constrained && high.added.robot == robot) list.push_back(high.added);
      if (high.pinned && high.pinned->robot == robot) list.push_back(*high.pinned);
    }
    std::sort(list.begin(), list.end(), constraint_order);
    return list;
  }

  // Whether the robot is known to have no path under constraints that `held` (sorted) includes all of.
  bool known_dead_end(int32_t robot, const std::vector<OptimalConstraint>& held) const {
    const auto found = dead_ends.find(robot);
    if (found == dead_ends.end()) return false;
    for (const auto& dead : found->second)
      if (std::includes(held.begin(), held.end(), dead.begin(), dead.end(), constraint_order)) return true;
    return false;
  }
  void add_dead_end(int32_t robot, std::vector<OptimalConstraint> held) {
    auto& known = dead_ends[robot];
    if (known.size() < MOST_DEAD_ENDS) known.push_back(std::move(held));
  }

  // The constraints a pair's short search starts from: all of the node's,
  // those that span every later time too. Where they send a robot's search
  // through many states, the pair's search ends with the bound it has proven.
  SeedConstraints pair_lists(int32_t at, int32_t first, int32_t second) const {
    return {constraint_list(at, first), constraint_list(at, second)};
  }

  static std::string pair_key(int32_t first, int32_t second, const SeedConstraints& lists) {
    std::string key;
    auto put = [&key](int32_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(first);
    put(second);
    for (const auto& list : lists) {
      put(static_cast<int32_t>(list.size()));
      for (const OptimalConstraint& constraint : list) {
        put(constraint.time);
        put(constraint.edge ? constraint.direction : -1);
        put(constraint.cell);
        put(static_cast<int32_t>(constraint.span));
        put(constraint.until);
      }
    }
    return key;
  }

  // What the parent's search of the pair still proves in the node, whose
  // constraints are the parent's and one or two more (a disjoint split's
  // demand) on the pair's robots: no plan stays no plan, and a bound stays a
  // bound, since more constraints leave fewer plans; a cheapest pair plan
  // that keeps the new constraints is still a cheapest one.
  std::optional<PairMemo> inherited_pair(int32_t at, int32_t first, int32_t second) const {
    const HighNode& node = nodes[static_cast<size_t>(at)];
    if (!options.inherit_pairs || !node.constrained || node.parent < 0) return std::nullopt;
    std::vector<OptimalConstraint> added{node.added};
    if (node.pinned) added.push_back(*node.pinned);
    std::erase_if(added, [&](const OptimalConstraint& constraint) {
      return constraint.robot != first && constraint.robot != second;
    });
    if (added.empty()) return std::nullopt;
    const auto found = pair_memo.find(pair_key(first, second, pair_lists(node.parent, first, second)));
    if (found == pair_memo.end()) return std::nullopt;
    const PairMemo& before = found->second;
    if (before.together == NO_PAIR_PLAN) return before;
    if (!before.paths) return std::nullopt;
    for (const OptimalConstraint& constraint : added)
      if (!path_keeps(grid, (*before.paths)[constraint.robot == first ? 0 : 1], constraint)) return std::nullopt;
    return before;
  }

  // The node's bound from each colliding pair searched alone under the
  // pair's constraints, remembered by those constraints, since most pairs of
  // a child are its parent's; false when halted.
  bool set_dependency(int32_t at) {
    HighNode& node = nodes[static_cast<size_t>(at)];
    node.dependency = 0;
    if (!optimal_mode || !options.dependency_graph || node.conflicts.empty()) return true;
    OptimalOptions alone = pair_options(options);
    alone.target_reasoning = false;
    // A robot's search that the node's demands and spanning constraints (or
    // the short search's own splits) send through many states ends the
    // pair's search with the bound proven so far.
    alone.robot_most_expansions = PAIR_ROBOT_MOST_EXPANSIONS;
    alone.disjoint_splits = options.disjoint_splits;
    alone.corridor_reasoning = options.corridor_reasoning;
    alone.remember_dead_ends = options.remember_dead_ends;
    std::vector<WeightedPair> weighted;
    for (const PairConflict& conflict : node.conflicts) {
      const SeedConstraints lists = pair_lists(at, conflict.first, conflict.second);
      std::string key = pair_key(conflict.first, conflict.second, lists);
      auto found = pair_memo.find(key);
      if (found == pair_memo.end()) {
        if (auto inherited = inherited_pair(at, conflict.first, conflict.second)) {
          ++stats.pairs_inherited;
          found = pair_memo.emplace(std::move(key), std::move(*inherited)).first;
        }
      }
      if (found == pair_memo.end()) {
        const std::vector<OptimalJob> pair{jobs[static_cast<size_t>(conflict.first)],
                                           jobs[static_cast<size_t>(conflict.second)]};
        OptimalAnswer searched = search_jobs(grid, pair, lists, alone, arrivals, low);
        if (searched.outcome == OptimalOutcome::TimeLimit || searched.outcome == OptimalOutcome::Stopped) return false;
        ++stats.pair_searches;
        PairMemo memo;
        memo.together = searched.outcome == OptimalOutcome::Impossible
                            ? NO_PAIR_PLAN
                            : static_cast<int64_t>(searched.lower_bound.value_or(0));
        if (searched.outcome == OptimalOutcome::Plan && searched.paths && searched.paths->size() == 2)
          memo.paths = std::make_shared<const std::vector<Path>>(std::move(*searched.paths));
        found = pair_memo.emplace(std::move(key), std::move(memo)).first;
      }
      if (found->second.together == NO_PAIR_PLAN) {
        node.dead = true;
        return true;
      }
      weighted.push_back({conflict.first, conflict.second,
                          found->second.together - node.plans[static_cast<size_t>(conflict.first)]->lower_bound -
                              node.plans[static_cast<size_t>(conflict.second)]->lower_bound});
    }
    node.dependency = weighted_cover_bound(weighted);
    return true;
  }

  static std::vector<const OptimalPath*> paths_of(const HighNode& node) {
    std::vector<const OptimalPath*> paths;
    for (const auto& plan : node.plans) paths.push_back(&plan->path);
    return paths;
  }

  // Nothing when halted.
  std::optional<const MddSummary*> summary_of(int32_t at, int32_t robot) {
    RobotPlan& plan = *nodes[static_cast<size_t>(at)].plans[static_cast<size_t>(robot)];
    if (!plan.summarized) {
      const ConstraintTable table = constraints_of(at, robot);
      auto made = summarize_cheapest_paths(grid, jobs[static_cast<size_t>(robot)], table, plan.cost,
                                           MOST_DIAGRAM_STATES, halted);
      if (!made) return std::nullopt;
      ++stats.diagrams;
      plan.summary = std::move(*made);
      plan.summarized = true;
    }
    return &plan.summary;
  }

  // Per robot of the conflict, whether every cheapest path of it takes part; nothing when halted.
  std::optional<std::array<bool, 2>> certainty(int32_t at, const PairConflict& conflict) {
    std::array<bool, 2> certain{false, false};
    for (size_t side = 0; side < 2; ++side) {
      const int32_t robot = side == 0 ? conflict.first : conflict.second;
      auto summary = summary_of(at, robot);
      if (!summary) return std::nullopt;
      if (!conflict.edge) {
        certain[side] = (*summary)->holds_cell(conflict.time, conflict.cell);
      } else if (side == 0) {
        certain[side] = (*summary)->makes_move(conflict.time, conflict.cell, conflict.direction);
      } else {
        certain[side] = (*summary)->makes_move(conflict.time, conflict.other, OPPOSITE[conflict.direction]);
      }
    }
    return certain;
  }

  // Nothing when halted.
  std::optional<Kind> kind_of(int32_t at, const PairConflict& conflict) {
    const auto certain = certainty(at, conflict);
    if (!certain) return std::nullopt;
    const int32_t raised = ((*certain)[0] ? 1 : 0) + ((*certain)[1] ? 1 : 0);
    return raised == 2 ? Kind::Cardinal : raised == 1 ? Kind::SemiCardinal : Kind::NonCardinal;
  }

  // The cardinal bound of a node; false when halted.
  bool set_cover(int32_t at) {
    HighNode& node = nodes[static_cast<size_t>(at)];
    node.cover = 0;
    if (optimal_mode && options.cardinal_heuristic && node.conflicts.size() > 0) {
      std::vector<std::pair<int32_t, int32_t>> edges;
      for (const PairConflict& conflict : node.conflicts) {
        auto kind = kind_of(at, conflict);
        if (!kind) return false;
        if (*kind == Kind::Cardinal) edges.emplace_back(conflict.first, conflict.second);
      }
      node.cover = vertex_cover_bound(edges);
    }
    if (!set_dependency(at)) return false;
    int64_t bounds = 0;
    for (const auto& plan : node.plans) bounds += plan->lower_bound;
    node.lower_bound = bounds + std::max({int64_t{node.cover}, node.dependency, node.parent < 0 ? pair_extra : 0});
    // What bounds every plan below the parent bounds every plan below its children.
    if (node.parent >= 0)
      node.lower_bound = std::max(node.lower_bound, nodes[static_cast<size_t>(node.parent)].lower_bound);
    return true;
  }

  void set_figures(HighNode& node) {
    node.cost = 0;
    for (const auto& plan : node.plans) node.cost += plan->cost;
    node.conflicts = find_pair_conflicts(grid, paths_of(node), scratch);
  }
};

std::vector<Path> cell_paths(const OptimalGrid& grid, const HighNode& node) {
  std::vector<Path> paths;
  for (const auto& plan : node.plans) {
    Path path;
    for (const OptimalStep& step : plan->path)
      path.push_back({grid.cell_of[static_cast<size_t>(step.robot)], grid.cell_of[static_cast<size_t>(step.package)]});
    paths.push_back(std::move(path));
  }
  return paths;
}

std::string robot_words(size_t robot) { return "robot " + std::to_string(robot); }

}  // namespace

OptimalAnswer optimal_search(const TaskList& tasks, const CellMap& map, const OptimalOptions& options) {
  OptimalAnswer answer;
  auto halted = [&options]() { return halt_due(options); };
  auto halt = [&](std::optional<uint64_t> bound) {
    mark_halted(answer, options, bound);
    return answer;
  };
  if (map.width > 0 && static_cast<int64_t>(map.height) * map.width >= OPTIMAL_MOST_CELLS) {
    answer.outcome = OptimalOutcome::BudgetSpent;
    answer.reason = "the map has more cells than the optimal solver numbers";
    return answer;
  }
  if (auto robot = frozen_off_goal(tasks, map)) {
    answer.outcome = OptimalOutcome::Impossible;
    answer.reason = "impossible, " + robot_words(static_cast<size_t>(*robot)) + ": " + FROZEN_PACKAGE_REASON;
    return answer;
  }
  const OptimalGrid grid = build_optimal_grid(map);

  // One estimate per goal, exact pair tables while they fit.
  std::vector<std::unique_ptr<PushEstimate>> estimates;
  std::vector<OptimalJob> jobs(tasks.size());
  uint64_t pair_entries = 0;
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    const Task& task = tasks[robot];
    OptimalJob& job = jobs[robot];
    job.start = optimal_cell_number(grid, task.start);
    if (!task.package) continue;
    job.package = optimal_cell_number(grid, *task.package);
    const int32_t goal = optimal_cell_number(grid, task.goal);
    if (goal == OPTIMAL_NO_CELL) {
      answer.outcome = OptimalOutcome::Impossible;
      answer.reason = "impossible, " + robot_words(robot) + ": its goal is not a free cell of the map";
      return answer;
    }
    for (const auto& estimate : estimates)
      if (estimate->goal == goal) job.estimate = estimate.get();
    if (job.estimate) continue;
    const uint64_t cells = static_cast<uint64_t>(grid.cells());
    const uint64_t most =
        options.exact_tables && pair_entries + cells * cells <= MOST_ALL_PAIR_ENTRIES ? MOST_PAIR_ENTRIES : 0;
    auto estimate = std::make_unique<PushEstimate>();
    if (!build_push_estimate(*estimate, grid, goal, most, halted)) return halt(std::nullopt);
    if (estimate->exact_pairs) pair_entries += cells * cells;
    job.estimate = estimate.get();
    estimates.push_back(std::move(estimate));
  }

  switch (options.joint_proof ? joint_reachability(grid, jobs, MOST_JOINT_STATES, MOST_JOINT_WORK, halted)
                              : JointVerdict::TooBig) {
    case JointVerdict::NoPlan:
      answer.outcome = OptimalOutcome::Impossible;
      answer.reason = "impossible: no joint moves of the robots bring every package onto its goal";
      return answer;
    case JointVerdict::Halted: return halt(std::nullopt);
    case JointVerdict::Plan:
    case JointVerdict::TooBig: break;
  }

  ArrivalTables arrivals;
  LowLevelScratch low;
  return search_jobs(grid, jobs, {}, options, arrivals, low);
}

namespace {

OptimalAnswer search_jobs(const OptimalGrid& grid, const std::vector<OptimalJob>& jobs, const SeedConstraints& seeds,
                          const OptimalOptions& options, ArrivalTables& arrivals, LowLevelScratch& low) {
  OptimalAnswer answer;
  const Clock::time_point began = Clock::now();
  auto halted = [&options]() { return halt_due(options); };
  auto halt = [&](std::optional<uint64_t> bound) {
    mark_halted(answer, options, bound);
    return answer;
  };
  const size_t robots = jobs.size();
  Search search{grid, jobs, seeds, options, answer.stats, halted, !(options.suboptimality > 1.0), {}, {}, {}, 0, {},
                arrivals, low, {}, {}};
  const double weight = search.optimal_mode ? 1.0 : options.suboptimality;
  // A robot takes at most a few steps beyond its own share of the slack, so
  // that one detour does not spend what the others need.
  auto spare_cap = [&](int64_t robot_bound) {
    return static_cast<int64_t>(std::floor(options.suboptimality * double(robot_bound) + 1e-9)) + SPARE_STEPS;
  };

  // The root: every robot alone, later ones breaking ties away from earlier ones.
  // Its paths are the cheapest in both modes: their costs are the robots'
  // lower bounds in every node below, where bounded searches prove less.
  search.nodes.emplace_back();
  {
    HighNode& root = search.nodes.back();
    std::vector<const OptimalPath*> planned(robots, nullptr);
    for (size_t robot = 0; robot < robots; ++robot) {
      fill_others(search.others, grid.cells(), planned, robot);
      ++answer.stats.low_level_calls;
      LowLevelResult result = plan_one_robot(grid, jobs[robot], search.constraints_of(0, static_cast<int32_t>(robot)),
                                             &search.others, 1.0, 0, halted, UINT64_MAX, &low);
      answer.stats.expansions += result.expansions;
      if (result.end == LowLevelEnd::Halted) return halt(std::nullopt);
      if (result.end == LowLevelEnd::NoPath) {
        answer.outcome = OptimalOutcome::Impossible;
        answer.reason = "impossible, " + robot_words(robot) + ": it cannot bring its package onto its goal even alone";
        return answer;
      }
      auto plan = std::make_shared<RobotPlan>();
      plan->path = std::move(result.path);
      plan->cost = result.cost;
      plan->lower_bound = result.lower_bound;
      root.plans.push_back(std::move(plan));
      planned[robot] = &root.plans.back()->path;
    }
    search.set_figures(root);
  }
  // Where every node searches its colliding pairs, the root does so too.
  const bool pairs_everywhere = search.optimal_mode && options.dependency_graph;
  if (options.pair_heuristic && !pairs_everywhere && robots > 2 && !search.nodes[0].conflicts.empty()) {
    // Each colliding pair alone, by a short search of its own; its proven bound counts even where it ends unsolved.
    std::vector<PairExtra> pairs;
    const HighNode& root = search.nodes[0];
    OptimalOptions alone = pair_options(options);
    alone.joint_proof = false;
    for (size_t k = 0; k < root.conflicts.size() && k < MOST_PAIRS; ++k) {
      const PairConflict& conflict = root.conflicts[k];
      const auto first = static_cast<size_t>(conflict.first), second = static_cast<size_t>(conflict.second);
      const OptimalAnswer found = search_jobs(grid, {jobs[first], jobs[second]}, {}, alone, arrivals, low);
      if (found.outcome == OptimalOutcome::TimeLimit || found.outcome == OptimalOutcome::Stopped)
        return halt(std::nullopt);
      answer.stats.pair_searches += 1;
      // No plan for two means none for all; the search below proves it for itself.
      if (!found.lower_bound) continue;
      const int64_t apart = root.plans[first]->lower_bound + root.plans[second]->lower_bound;
      pairs.push_back({conflict.first, conflict.second, static_cast<int64_t>(*found.lower_bound) - apart});
    }
    search.pair_extra = disjoint_pairs_bound(std::move(pairs), robots);
  }
  // Bounded: the root's robots that meet others are planned again in turn
  // among the others' paths, each taking what the earlier ones left of the
  // bound, so that the search starts from a plan with few conflicts.
  if (!search.optimal_mode && options.share_slack && !search.nodes[0].conflicts.empty()) {
    HighNode& root = search.nodes[0];
    std::vector<bool> meets(robots, false);
    for (const PairConflict& conflict : root.conflicts) {
      meets[static_cast<size_t>(conflict.first)] = true;
      meets[static_cast<size_t>(conflict.second)] = true;
    }
    int64_t lowest = 0;
    for (const auto& plan : root.plans) lowest += plan->lower_bound;
    const auto root_bound = static_cast<int64_t>(std::floor(options.suboptimality * double(lowest) + 1e-9));
    for (size_t robot = 0; robot < robots; ++robot) {
      if (!meets[robot]) continue;
      const RobotPlan& before = *root.plans[robot];
      const int64_t left = std::min(root_bound - (root.cost - before.cost), spare_cap(before.lower_bound));
      fill_others(search.others, grid.cells(), Search::paths_of(root), robot);
      ++answer.stats.low_level_calls;
      LowLevelResult result =
          plan_one_robot(grid, jobs[robot], search.constraints_of(0, static_cast<int32_t>(robot)), &search.others, 1.0,
                         static_cast<int32_t>(std::clamp<int64_t>(left, 0, OPTIMAL_MOST_TIME)), halted, UINT64_MAX,
                         &low);
      answer.stats.expansions += result.expansions;
      if (result.end == LowLevelEnd::Halted) return halt(std::nullopt);
      if (result.end != LowLevelEnd::Found) continue;
      auto plan = std::make_shared<RobotPlan>();
      plan->path = std::move(result.path);
      plan->cost = result.cost;
      plan->lower_bound = before.lower_bound;
      root.cost += plan->cost - before.cost;
      root.plans[robot] = std::move(plan);
    }
    search.set_figures(root);
  }
  if (!search.set_cover(0)) return halt(std::nullopt);
  ++answer.stats.nodes_made;

  // Optimal mode: (lower bound, conflicting pairs, id). Bounded mode: every
  // open node by (lower bound, id); those within the bound by (pairs, cost,
  // id); the others by (cost, id).
  using Key = std::tuple<int64_t, int64_t, int32_t>;
  std::set<Key> open, focal, waiting;
  int64_t bound = 0;
  auto key_of = [&](int32_t at) {
    const HighNode& node = search.nodes[static_cast<size_t>(at)];
    return Key{node.lower_bound, static_cast<int64_t>(node.conflicts.size()), at};
  };
  auto bound_of = [&](int64_t lowest) {
    return static_cast<int64_t>(std::floor(options.suboptimality * double(lowest) + 1e-9));
  };
  auto focal_key = [&](int32_t at) {
    const HighNode& node = search.nodes[static_cast<size_t>(at)];
    return Key{static_cast<int64_t>(node.conflicts.size()), node.cost, at};
  };
  auto insert = [&](int32_t at) {
    const HighNode& node = search.nodes[static_cast<size_t>(at)];
    // A node with a pair that has no plan has none below it either.
    if (node.dead) return;
    if (search.optimal_mode) {
      open.insert(key_of(at));
      return;
    }
    open.insert({node.lower_bound, 0, at});
    if (node.cost <= bound) focal.insert(focal_key(at));
    else waiting.insert({node.cost, 0, at});
  };
  bound = bound_of(search.nodes[0].lower_bound);
  insert(0);
  uint64_t proven = static_cast<uint64_t>(std::max<int64_t>(0, search.nodes[0].lower_bound));
  Clock::time_point next_progress = began + options.progress_every;

  while (!open.empty()) {
    const int64_t lowest = std::get<0>(*open.begin());
    proven = std::max(proven, static_cast<uint64_t>(std::max<int64_t>(0, lowest)));
    if (halted()) return halt(proven);
    if (answer.stats.nodes_examined >= options.node_budget || answer.stats.expansions >= options.expansion_budget) {
      answer.outcome = OptimalOutcome::BudgetSpent;
      answer.reason = answer.stats.nodes_examined >= options.node_budget
                          ? "the node budget of " + std::to_string(options.node_budget) + " was spent"
                          : "the budget of " + std::to_string(options.expansion_budget) + " expansions was spent";
      answer.lower_bound = proven;
      return answer;
    }
    if (options.progress && Clock::now() >= next_progress) {
      options.progress({answer.stats.nodes_examined, proven});
      next_progress = Clock::now() + options.progress_every;
    }
    int32_t at = 0;
    if (search.optimal_mode) {
      at = std::get<2>(*open.begin());
      open.erase(open.begin());
    } else {
      // The bound follows the lowest lower bound, which only rises.
      const int64_t raised = bound_of(lowest);
      if (raised > bound) {
        bound = raised;
        while (!waiting.empty() && std::get<0>(*waiting.begin()) <= bound) {
          const int32_t moved = std::get<2>(*waiting.begin());
          waiting.erase(waiting.begin());
          focal.insert(focal_key(moved));
        }
      }
      // Now and then the node with the lowest bound instead, so that the bound
      // rises even where the focal list would wander among nodes of few
      // conflicts; every node costs at most the suboptimality times its own
      // bound, so a plan taken this way keeps the guarantee too.
      const bool lowest_first = answer.stats.nodes_examined % LOWEST_BOUND_EVERY == LOWEST_BOUND_EVERY - 1;
      at = lowest_first || focal.empty() ? std::get<2>(*open.begin()) : std::get<2>(*focal.begin());
      const HighNode& taken = search.nodes[static_cast<size_t>(at)];
      open.erase({taken.lower_bound, 0, at});
      if (!focal.erase(focal_key(at))) waiting.erase({taken.cost, 0, at});
    }
    ++answer.stats.nodes_examined;
    if (search.nodes[static_cast<size_t>(at)].conflicts.empty() && !search.optimal_mode &&
        search.nodes[static_cast<size_t>(at)].cost > bound) {
      // A plan dearer than the bound, taken for its low bound: its robots'
      // cheapest paths under the same constraints make a node that costs its bound.
      HighNode exact;
      exact.parent = at;
      exact.plans = search.nodes[static_cast<size_t>(at)].plans;
      const std::vector<const OptimalPath*> paths = Search::paths_of(search.nodes[static_cast<size_t>(at)]);
      for (size_t robot = 0; robot < exact.plans.size(); ++robot) {
        if (exact.plans[robot]->cost == exact.plans[robot]->lower_bound) continue;
        fill_others(search.others, grid.cells(), paths, robot);
        ++answer.stats.low_level_calls;
        LowLevelResult result = plan_one_robot(
            grid, jobs[robot], search.constraints_of(at, static_cast<int32_t>(robot)), &search.others, 1.0, 0, halted,
            UINT64_MAX, &low);
        answer.stats.expansions += result.expansions;
        if (result.end == LowLevelEnd::Halted) return halt(proven);
        auto plan = std::make_shared<RobotPlan>();
        plan->path = std::move(result.path);
        plan->cost = result.cost;
        plan->lower_bound = result.cost;
        exact.plans[robot] = std::move(plan);
      }
      search.set_figures(exact);
      search.nodes.push_back(std::move(exact));
      const auto made = static_cast<int32_t>(search.nodes.size() - 1);
      if (!search.set_cover(made)) return halt(proven);
      ++answer.stats.nodes_made;
      insert(made);
      continue;
    }
    if (search.nodes[static_cast<size_t>(at)].conflicts.empty()) {
      const HighNode& found = search.nodes[static_cast<size_t>(at)];
      answer.outcome = OptimalOutcome::Plan;
      answer.paths = cell_paths(grid, found);
      answer.cost = static_cast<uint64_t>(found.cost);
      answer.lower_bound = search.optimal_mode ? answer.cost : std::min(answer.cost, proven);
      return answer;
    }

    // The conflict to split on: a cardinal one first, then a semi-cardinal one, each the earliest.
    PairConflict chosen = search.nodes[static_cast<size_t>(at)].conflicts.front();
    Kind chosen_kind = Kind::NonCardinal;
    if (search.optimal_mode && options.prioritize_conflicts) {
      std::tuple<Kind, int32_t> best{Kind::NonCardinal, INT32_MAX};
      const std::vector<PairConflict> conflicts = search.nodes[static_cast<size_t>(at)].conflicts;
      for (const PairConflict& conflict : conflicts) {
        auto kind = search.kind_of(at, conflict);
        if (!kind) return halt(proven);
        if (std::tuple{*kind, conflict.time} < best) {
          best = {*kind, conflict.time};
          chosen = conflict;
          chosen_kind = *kind;
        }
      }
    }
    if (chosen_kind == Kind::Cardinal) ++answer.stats.cardinal_splits;
    // A robot resting on the cell for good since the conflict or before:
    // either it stands off the cell again at some time from then on, or the
    // other never stands there from then on. Both children then differ for
    // every later time, where single-step constraints would only shift the
    // conflict by one step per split.
    int32_t resting = -1;
    if (search.optimal_mode && options.target_reasoning && !chosen.edge) {
      for (const int32_t robot : {chosen.first, chosen.second}) {
        const OptimalPath& path = search.nodes[static_cast<size_t>(at)].plans[static_cast<size_t>(robot)]->path;
        if (static_cast<int32_t>(path.size()) - 1 > chosen.time) continue;
        if (path.back().robot != chosen.cell && path.back().package != chosen.cell) continue;
        const std::vector<LeaveCell> leave = search.constraints_of(at, robot).leave;
        const bool known = std::any_of(leave.begin(), leave.end(),
                                       [&chosen](const LeaveCell& held) { return held.cell == chosen.cell; });
        const bool gave_up = search.resting_gave_up.count({robot, chosen.cell}) != 0;
        if ((known || leave.size() < OPTIMAL_MOST_LEAVES) && !gave_up) resting = robot;
        break;
      }
      if (resting >= 0) ++answer.stats.target_splits;
    }

    // Two robots crossing a corridor from opposite ends: one split on how early each reaches its far end.
    std::optional<std::array<OptimalConstraint, 2>> corridor;
    if (search.optimal_mode && options.corridor_reasoning && resting < 0) {
      const HighNode& split = search.nodes[static_cast<size_t>(at)];
      corridor = corridor_split(search.arrivals, grid, jobs,
                                {&split.plans[static_cast<size_t>(chosen.first)]->path,
                                 &split.plans[static_cast<size_t>(chosen.second)]->path},
                                {chosen.first, chosen.second}, chosen.time, chosen.edge, chosen.cell, chosen.other);
      if (corridor) ++answer.stats.corridor_splits;
    }

    // A disjoint split keeps one robot's body on the cell in the second child,
    // the one for which the conflict is certain when only one is (its cheapest
    // paths all go there, so the demand costs it nothing), else the one whose
    // path costs less (the first on a tie), which measured best beside the
    // first, the second and the dearer.
    int32_t kept_robot = chosen.first;
    {
      const auto& plans = search.nodes[static_cast<size_t>(at)].plans;
      if (plans[static_cast<size_t>(chosen.second)]->cost < plans[static_cast<size_t>(chosen.first)]->cost)
        kept_robot = chosen.second;
    }
    if (chosen_kind == Kind::SemiCardinal) {
      const auto certain = search.certainty(at, chosen);
      if (!certain) return halt(proven);
      kept_robot = (*certain)[0] ? chosen.first : chosen.second;
    }

    std::vector<int32_t> children;
    bool bypassed = false;
    const std::vector<const OptimalPath*> parent_paths = Search::paths_of(search.nodes[static_cast<size_t>(at)]);
    for (bool retry = true; retry;) {
      retry = false;
      // Every plan without this conflict has the kept robot off the cell then (the first child) or on it
      // and the other off it (the second), and no plan has both; across an edge, the kept robot not making
      // its move, or on the cell it enters and the other not making its own. The kept robot's path in the
      // second is its parent's, which holds that cell then.
      const bool disjoint = search.optimal_mode && options.disjoint_splits && resting < 0 && !corridor;
      if (disjoint) ++answer.stats.disjoint_splits;
      for (const int32_t robot : {chosen.first, chosen.second}) {
        OptimalConstraint constraint{robot, chosen.edge, chosen.time, chosen.cell, 0};
        if (chosen.edge) {
          if (robot == chosen.first) {
            constraint.direction = chosen.direction;
          } else {
            constraint.cell = chosen.other;
            constraint.direction = OPPOSITE[chosen.direction];
          }
        }
        if (resting >= 0) constraint.span = robot == resting ? ConstraintSpan::Leave : ConstraintSpan::From;
        if (corridor) constraint = (*corridor)[robot == chosen.first ? 0 : 1];
        std::optional<OptimalConstraint> pinned;
        // Across an edge, the kept robot's body is demanded on the cell it enters.
        const int32_t kept_cell = !chosen.edge || kept_robot == chosen.second ? chosen.cell : chosen.other;
        if (disjoint && robot != kept_robot)
          pinned = OptimalConstraint{kept_robot, false, chosen.time, kept_cell, 0, ConstraintSpan::Must, 0};
        // A robot held on the cell then cannot also be kept off it.
        if (disjoint && robot == kept_robot && !chosen.edge) {
          const std::vector<OptimalConstraint> list = search.constraint_list(at, robot);
          const bool held_there = std::any_of(list.begin(), list.end(), [&chosen](const OptimalConstraint& other) {
            return other.span == ConstraintSpan::Must && other.time == chosen.time && other.cell == chosen.cell;
          });
          if (held_there) continue;
        }
        std::vector<OptimalConstraint> held;
        if (options.remember_dead_ends) {
          held = search.constraint_list(at, robot);
          held.insert(std::upper_bound(held.begin(), held.end(), constraint, constraint_order), constraint);
          if (search.known_dead_end(robot, held)) {
            ++answer.stats.dead_ends_known;
            continue;
          }
        }
        ConstraintTable table = search.constraints_of(at, robot);
        add_constraint(table, constraint);
        fill_others(search.others, grid.cells(), parent_paths, static_cast<size_t>(robot));
        ++answer.stats.low_level_calls;
        // Bounded: the robot may take whatever the others leave of the bound.
        int32_t budget = 0;
        if (!search.optimal_mode && options.share_slack) {
          const HighNode& parent = search.nodes[static_cast<size_t>(at)];
          const RobotPlan& before = *parent.plans[static_cast<size_t>(robot)];
          const int64_t left = std::min(bound - (parent.cost - before.cost), spare_cap(before.lower_bound));
          budget = static_cast<int32_t>(std::clamp<int64_t>(left, 0, OPTIMAL_MOST_TIME));
        }
        LowLevelResult result = plan_one_robot(grid, jobs[static_cast<size_t>(robot)], table, &search.others, weight,
                                               budget, halted,
                                               resting >= 0 ? std::min(options.target_most_expansions,
                                                                       options.robot_most_expansions)
                                                            : options.robot_most_expansions,
                                               &low);
        answer.stats.expansions += result.expansions;
        if (result.end == LowLevelEnd::Halted) return halt(proven);
        if (result.end == LowLevelEnd::GaveUp && result.expansions >= options.robot_most_expansions) {
          // Every plan lies below an open node or this one, each bounded by `proven` at least.
          answer.outcome = OptimalOutcome::BudgetSpent;
          answer.reason = "a robot's search went past " + std::to_string(options.robot_most_expansions) + " expansions";
          answer.lower_bound = proven;
          return answer;
        }
        if (result.end == LowLevelEnd::GaveUp) {
          // Where a spanning constraint sends a robot's search through more
          // states than that, the conflict is split one time step at a time.
          for (const int32_t child : children) search.nodes[static_cast<size_t>(child)].plans.clear();
          children.clear();
          search.resting_gave_up.insert({resting, chosen.cell});
          resting = -1;
          --answer.stats.target_splits;
          retry = true;
          break;
        }
        // A robot without any path under these constraints closes this branch for good.
        if (result.end == LowLevelEnd::NoPath) {
          if (options.remember_dead_ends) search.add_dead_end(robot, std::move(held));
          continue;
        }
        const HighNode& parent = search.nodes[static_cast<size_t>(at)];
        const RobotPlan& before = *parent.plans[static_cast<size_t>(robot)];
        auto plan = std::make_shared<RobotPlan>();
        plan->path = std::move(result.path);
        plan->cost = result.cost;
        // The parent's bound holds under these constraints too, which include its own.
        plan->lower_bound = std::max(result.lower_bound, before.lower_bound);

        if (search.optimal_mode && options.bypass && chosen_kind != Kind::Cardinal && plan->cost == before.cost) {
          std::vector<const OptimalPath*> trial = parent_paths;
          trial[static_cast<size_t>(robot)] = &plan->path;
          std::vector<PairConflict> conflicts = find_pair_conflicts(grid, trial, search.scratch);
          if (conflicts.size() < parent.conflicts.size()) {
            // The path keeps the parent's constraints too: the parent takes it and is looked at again.
            HighNode& adopted = search.nodes[static_cast<size_t>(at)];
            adopted.plans[static_cast<size_t>(robot)] = std::move(plan);
            adopted.conflicts = std::move(conflicts);
            if (!search.set_cover(at)) return halt(proven);
            ++answer.stats.bypasses;
            bypassed = true;
            break;
          }
        }
        HighNode child;
        child.parent = at;
        child.constrained = true;
        child.added = constraint;
        child.pinned = pinned;
        child.plans = parent.plans;
        child.plans[static_cast<size_t>(robot)] = std::move(plan);
        search.set_figures(child);
        search.nodes.push_back(std::move(child));
        const auto made = static_cast<int32_t>(search.nodes.size() - 1);
        if (!search.set_cover(made)) return halt(proven);
        ++answer.stats.nodes_made;
        children.push_back(made);
      }
    }
    if (bypassed) {
      // The children made before the bypass are dropped; the node goes back with its better path.
      for (const int32_t child : children) search.nodes[static_cast<size_t>(child)].plans.clear();
      insert(at);
      continue;
    }
    for (const int32_t child : children) insert(child);
    // An examined node is needed only for its constraint.
    HighNode& done = search.nodes[static_cast<size_t>(at)];
    done.plans.clear();
    done.plans.shrink_to_fit();
    done.conflicts.clear();
    done.conflicts.shrink_to_fit();
  }
  answer.outcome = OptimalOutcome::Impossible;
  answer.reason = "impossible, every way of keeping the robots apart was tried";
  return answer;
}

}  // namespace
