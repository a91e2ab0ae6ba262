#include <algorithm>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "coordinator/coordinator.h"
#include "coordinator/frozen_packages.h"
#include "coordinator/plan_memo.h"

namespace {

struct Search {
  const TaskList& tasks;
  const CellMap& map;
  Planner planner{};
  PlanMemo memo{};
  ConflictScratch scratch{};
  std::vector<const Path*> views{};  // the examined node's paths, for the detector
  std::vector<CbsNode> open{};       // a binary heap in open-list order
  int32_t last_id = 0;
  CoordinatorStats counts{};
  SearchTrace* trace = nullptr;  // filled when set
  CoordinatorOptions options{};
  std::chrono::steady_clock::time_point next_report{};
};

// Whether a planner call of this search gave up at the deadline: its "no
// path" is no answer, so the search ends there.
bool stopped(const Search& search) { return search.counts.planner.stopped != 0; }

bool past_deadline(const CoordinatorOptions& options) {
  if (options.stop && options.stop->load(std::memory_order_relaxed)) return true;
  return options.deadline && std::chrono::steady_clock::now() >= *options.deadline;
}

void report_progress(Search& search, const CbsNode& node) {
  if (!search.options.progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < search.next_report) return;
  search.next_report = now + search.options.progress_every;
  search.options.progress({search.counts.nodes_examined, node.cost});
}

// std::push_heap keeps the greatest element first; "greater" here means earlier in open-list order.
bool heap_less(const CbsNode& a, const CbsNode& b) { return comes_before(b, a); }

void push_open(Search& search, CbsNode&& node) {
  search.open.push_back(std::move(node));
  std::push_heap(search.open.begin(), search.open.end(), heap_less);
}

CbsNode pop_open(Search& search) {
  std::pop_heap(search.open.begin(), search.open.end(), heap_less);
  CbsNode node = std::move(search.open.back());
  search.open.pop_back();
  return node;
}

std::optional<Path> plan(Search& search, AgentId robot, std::span<const Constraint> constraints) {
  return plan_robot(search.planner, search.map, search.tasks.at(static_cast<size_t>(robot)), constraints,
                    search.counts.planner);
}

// `path` as a block: `parent_path` itself when they are equal, so that the
// child's blocks show the path unchanged.
Shared<Path> block_for(Path&& path, const Shared<Path>& parent_path) {
  return path == *parent_path ? parent_path : Shared<Path>(std::move(path));
}

bool same_path(const Shared<Path>& a, const Shared<Path>& b) { return a == b || *a == *b; }

// A robot whose package must still be pushed to its goal: its path ends at
// the package's arrival, which more constraints can only delay.
bool pushes(const Task& task) { return task.package && *task.package != task.goal; }

// Ends the search without an answer, saying why.
std::optional<std::vector<Path>> ended(Search& search, CbsEnd end) {
  search.counts.end = end;
  return std::nullopt;
}

// What arrival layers tell of a push robot under a set: no path arrives
// before `floor`, and when `arrival` is set the earliest arrives then, with
// the path if it was asked for.
struct LayeredArrival {
  int32_t floor = 0;
  std::optional<int32_t> arrival = {};
  std::optional<Path> path = {};
};

// Reads the arrival from the layers of `robot` at `floor` and the steps after
// it, built under subsets of `set`, building those missing under a subset
// that arrives at most `layer_slack` steps earlier. No path under `set`
// arrives before `floor`, so a path first arriving at a step, with none
// before it, arrives earliest; layers that show none raise the floor.
LayeredArrival arrival_from_layers(Search& search, AgentId robot, const Shared<ConstraintSet>& set, int32_t floor,
                                   bool want_path) {
  const Task& task = search.tasks.at(static_cast<size_t>(robot));
  for (int32_t time = floor;; ++time) {
    const ArrivalLayers* layers = layers_within(search.memo, robot, *set, time);
    if (layers == nullptr) {
      if (search.memo.layer_bytes >= search.options.layer_bytes) return {.floor = time};
      const std::optional<Shared<ConstraintSet>> base =
          layer_base(search.memo, robot, *set, time, search.options.layer_slack);
      if (!base) return {.floor = time};
      std::shared_ptr<const ArrivalLayers> built =
          plan_layers(search.planner, search.map, task, (*base)->items, time, search.counts.planner);
      if (stopped(search)) return {.floor = time};
      remember_layers(search.memo, robot, *base, time, built);
      if (!built) return {.floor = time};
      layers = built.get();
    }
    std::optional<LayeredAnswer> answer =
        plan_within_layers(search.planner, search.map, task, *layers, set->items, want_path, search.counts.planner);
    if (!answer) return {.floor = time};
    if (answer->arrives) return {.floor = time, .arrival = time, .path = std::move(answer->path)};
  }
}

// The path of `robot` under `set`, or only its arrival, or neither when there
// is none, planned at most once per search: the planner is a pure function
// of the task and the SET of its constraints (it indexes them into hash
// sets, takes their largest time and reads nothing else of the list), so a
// remembered answer is the answer a new call would give. `parent_path` is
// the robot's path under the set that `set` grows by one constraint.
PlanMemo::Answer path_under(Search& search, AgentId robot, const Shared<ConstraintSet>& set,
                            const Shared<Path>& parent_path) {
  if (const PlanMemo::Answer* known = find_answer(search.memo, robot, set)) {
    if (!known->path) return *known;
    const Shared<Path>& block = *known->path;
    return {.path = same_path(block, parent_path) ? parent_path : block, .arrival = {}};
  }
  // The set grows the parent's by one constraint, and a path under it is one
  // under the parent's set too, so it cannot arrive before the parent's path,
  // nor before the path under any other subset answered already.
  const auto parent_arrival = static_cast<int32_t>(parent_path->size()) - 1;
  int32_t floor = arrival_floor(search.memo, robot, *set, parent_arrival);
  if (floor == NO_ARRIVAL) {
    ++search.counts.answers_inferred;
    remember_answer(search.memo, robot, set, {}, NO_ARRIVAL);
    return {};
  }
  if (floor > parent_arrival) ++search.counts.floors_raised;
  // A superset's arrival, or a path found before that obeys the set, at the
  // floor shows that the arrival is the floor; the path itself is planned if
  // the child is examined.
  const bool push_robot = pushes(search.tasks.at(static_cast<size_t>(robot)));
  if (push_robot && arrival_shown(search.memo, robot, *set, floor)) {
    ++search.counts.answers_inferred;
    PlanMemo::Answer answer{.path = {}, .arrival = floor};
    remember_answer(search.memo, robot, set, answer, floor);
    return answer;
  }
  if (push_robot) {
    const LayeredArrival layered = arrival_from_layers(search, robot, set, floor, false);
    if (stopped(search)) return {};
    if (layered.arrival) {
      ++search.counts.answers_layered;
      PlanMemo::Answer answer{.path = {}, .arrival = layered.arrival};
      remember_answer(search.memo, robot, set, answer, *layered.arrival);
      return answer;
    }
    floor = layered.floor;
  }
  PlannedArrival planned = plan_arrival(search.planner, search.map, search.tasks.at(static_cast<size_t>(robot)),
                                        set->items, search.counts.planner, floor);
  const int32_t arrival = planned.path      ? static_cast<int32_t>(planned.path->size()) - 1
                          : planned.arrival ? *planned.arrival
                                            : NO_ARRIVAL;
  PlanMemo::Answer answer{.path = {}, .arrival = planned.arrival};
  if (planned.path) answer.path = block_for(std::move(*planned.path), parent_path);
  if (!stopped(search)) remember_answer(search.memo, robot, set, answer, arrival);
  return answer;
}

enum class Settled { Yes, Stopped, NoPath };

// Plans the path an examined node knew only by its arrival. The search
// limited to that arrival gives the path a full call would, and the path is
// remembered for the other nodes with this robot's set.
Settled settle_pending(Search& search, CbsNode& node) {
  const CbsNode::PendingPath pending = *node.pending;
  node.pending.reset();
  const auto r = static_cast<size_t>(pending.robot);
  const Shared<Path>& parent_path = node.paths[r];
  PlanMemo::Answer* known = find_answer(search.memo, pending.robot, node.constraints[r]);
  std::optional<Shared<Path>> path = known ? known->path : std::nullopt;
  if (!path && pushes(search.tasks.at(r))) {
    path = planned_under_subset(search.memo, pending.robot, *node.constraints[r], pending.arrival);
    if (path) ++search.counts.answers_inferred;
  }
  if (!path && pushes(search.tasks.at(r))) {
    LayeredArrival layered = arrival_from_layers(search, pending.robot, node.constraints[r], pending.arrival, true);
    if (stopped(search)) return Settled::Stopped;
    if (layered.arrival == pending.arrival && layered.path) {
      ++search.counts.answers_layered;
      path = block_for(std::move(*layered.path), parent_path);
    }
  }
  if (!path) {
    auto planned = plan_robot_arriving(search.planner, search.map, search.tasks.at(r), node.constraints[r]->items,
                                       pending.arrival, search.counts.planner);
    if (stopped(search)) return Settled::Stopped;
    if (!planned) return Settled::NoPath;
    path = block_for(std::move(*planned), parent_path);
  }
  path = remember_path(search.memo, pending.robot, *path);
  if (known) *known = {.path = path, .arrival = {}};
  if (same_path(*path, parent_path)) {
    // Every path is the parent's, so the scan meets the parent's conflict first.
    node.known_conflict = pending.parent_conflict;
  } else {
    node.paths[r] = std::move(*path);
  }
  return Settled::Yes;
}

// The child of `parent` that adds `constraint` to `robot`'s set; nothing when
// the robot has no path under the grown set. The child's id is left to the caller.
std::optional<CbsNode> make_child(Search& search, const CbsNode& parent, AgentId robot, const Constraint& constraint) {
  const auto r = static_cast<size_t>(robot);
  CbsNode child;
  child.paths = parent.paths;
  child.constraints = parent.constraints;
  if (holds_constraint(*parent.constraints[r], constraint)) {
    // The set does not change, so neither does the path: the planner depends
    // on the set only, and the parent's path was planned under this very set.
    child.cost = parent.cost;
    child.known_conflict = parent.known_conflict;
    return child;
  }
  Shared<ConstraintSet> set(with_constraint(*parent.constraints[r], constraint));
  PlanMemo::Answer found = path_under(search, robot, set, parent.paths[r]);
  if (!found.path && !found.arrival) return std::nullopt;
  child.constraints[r] = std::move(set);
  if (found.arrival) {
    // The cost counts path lengths in 32 bits with wrap-around, as total_cost does.
    child.cost =
        static_cast<int32_t>(static_cast<uint32_t>(parent.cost) - static_cast<uint32_t>(parent.paths[r]->size()) +
                             static_cast<uint32_t>(*found.arrival) + 1u);
    child.pending =
        CbsNode::PendingPath{.robot = robot, .arrival = *found.arrival, .parent_conflict = parent.known_conflict};
    child.change = CbsNode::Change{.robot = robot, .parent_conflict_time = parent.known_conflict->time};
    return child;
  }
  Shared<Path> path = std::move(*found.path);
  if (path == parent.paths[r]) {
    // Every path is the parent's, so the scan meets the parent's conflict first.
    child.cost = parent.cost;
    child.known_conflict = parent.known_conflict;
  } else {
    child.paths[r] = std::move(path);
    child.cost = total_cost(child.paths);
    child.change = CbsNode::Change{.robot = robot, .parent_conflict_time = parent.known_conflict->time};
  }
  return child;
}

Constraint constraint_for(const Conflict& conflict, bool first) {
  if (conflict.kind == ConflictKind::Vertex) return vertex_constraint(conflict.time, conflict.cell);
  const Move& move = first ? conflict.move1 : conflict.move2;
  return edge_constraint(conflict.time, move.from, move.to);
}

std::optional<std::vector<Path>> run(Search& search) {
  const auto robots = static_cast<AgentId>(search.tasks.size());
  CbsNode root;
  root.paths.reserve(static_cast<size_t>(robots));
  root.constraints.reserve(static_cast<size_t>(robots));
  const Shared<ConstraintSet> no_constraints(ConstraintSet{});
  for (AgentId a = 0; a < robots; ++a) {
    root.constraints.push_back(no_constraints);
    auto path = plan(search, a, {});
    if (stopped(search)) return ended(search, CbsEnd::TimeLimit);
    if (!path) {
      search.counts.unplanned_robot = a;
      return ended(search, CbsEnd::RootUnplanned);
    }
    root.paths.emplace_back(std::move(*path));
    remember_answer(search.memo, a, no_constraints, {.path = root.paths.back(), .arrival = {}},
                    static_cast<int32_t>(root.paths.back()->size()) - 1);
  }
  root.cost = total_cost(root.paths);
  uint64_t lengths = 0;
  for (const Shared<Path>& path : root.paths) lengths += path->size();
  search.counts.lone_path_lengths = lengths;
  // Every node the search could accept would move every package onto its
  // goal, so with a package that can never move none is ever accepted, and
  // searching the tree would only spend its budget.
  if (const auto robot = frozen_off_goal(search.tasks, search.map)) {
    search.counts.unplanned_robot = *robot;
    return ended(search, CbsEnd::PackagesFrozen);
  }
  root.id = 0;
  push_open(search, std::move(root));

  uint32_t budget = search.options.node_budget;
  while (!search.open.empty()) {
    CbsNode node = pop_open(search);
    if (budget == 0) return ended(search, CbsEnd::BudgetSpent);
    if (past_deadline(search.options)) return ended(search, CbsEnd::TimeLimit);
    --budget;
    ++search.counts.nodes_examined;
    report_progress(search, node);
    if (node.pending) {
      const Settled settled = settle_pending(search, node);
      if (settled == Settled::Stopped) return ended(search, CbsEnd::TimeLimit);
      // A path the arrival promised and the search did not find would be
      // the planner's fault; the node is then dropped like a failed child.
      if (settled == Settled::NoPath) continue;
    }

    if (!node.known_conflict) {
      search.views.clear();
      for (const auto& path : node.paths) search.views.push_back(&*path);
      node.known_conflict =
          node.change ? find_first_conflict_after_change(search.views, search.map, search.scratch, node.change->robot,
                                                         node.change->parent_conflict_time)
                      : find_first_conflict(search.views, search.map, search.scratch);
    }
    if (search.trace) search.trace->examined.push_back({node.id, node.cost, node.known_conflict});
    if (!node.known_conflict) {
      // Nothing else holds the answer's blocks once the open list and the
      // remembered answers are gone, so its paths are moved, not copied.
      search.open.clear();
      search.memo.answers.clear();
      search.memo.known.clear();
      search.memo.paths.clear();
      search.memo.paths_by_hash.clear();
      return take_paths(std::move(node));
    }

    const Conflict& conflict = *node.known_conflict;
    for (const bool first : {true, false}) {
      const AgentId robot = first ? conflict.agent1 : conflict.agent2;
      const Constraint constraint = constraint_for(conflict, first);
      auto child = make_child(search, node, robot, constraint);
      if (stopped(search)) return ended(search, CbsEnd::TimeLimit);
      if (child) child->id = ++search.last_id;
      if (search.trace)
        search.trace->children.push_back(
            {node.id, robot, constraint, child ? std::optional<int32_t>(child->id) : std::nullopt});
      if (child) push_open(search, std::move(*child));
    }
  }
  return ended(search, CbsEnd::OpenEmpty);
}

// Trees of this many open nodes take long enough to free to make an answer late.
constexpr size_t LARGE_TREE = size_t{1} << 16;

// A search that ends without a plan may hold millions of nodes and remembered
// answers, and freeing them takes as long as a second of searching; a thread
// of their own frees them, so that the answer is not late for its deadline.
// Where no thread can be started they are freed here, as before.
void release_in_background(Search& search) {
  if (search.open.size() < LARGE_TREE) return;
  auto remains = std::make_unique<std::pair<std::vector<CbsNode>, PlanMemo>>(std::move(search.open),
                                                                              std::move(search.memo));
  try {
    std::thread([doomed = std::move(remains)] {}).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace

std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map, CoordinatorStats* stats,
                                            SearchTrace* trace) {
  return cbs_search(tasks, map, CoordinatorOptions{}, stats, trace);
}

std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map,
                                            const CoordinatorOptions& options, CoordinatorStats* stats,
                                            SearchTrace* trace) {
  Search search{.tasks = tasks, .map = map, .trace = trace, .options = options};
  search.planner.deadline = options.deadline;
  search.planner.stop = options.stop;
  search.next_report = std::chrono::steady_clock::now() + options.progress_every;
  auto result = run(search);
  if (stats) *stats = search.counts;
  if (!result) release_in_background(search);
  return result;
}
