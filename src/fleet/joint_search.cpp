#include "fleet/joint_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "model/random.h"

namespace {

// One more fixed move on top of its parent's: member `member` makes `move`.
struct Fixing {
  int32_t parent = -1;
  int32_t member = -1;
  uint8_t move = JOINT_WAIT;
  int32_t depth = 0;  // fixed moves from the root: the first `depth` members of the order
};

struct Node {
  JointConfig config;
  int32_t time = 0;
  int32_t parent = -1;
  int32_t same_hash = -1;        // the next node whose key has the same hash
  std::vector<float> priority;   // per member: steps away from its goal, and a fraction to break ties
  std::vector<int32_t> order;    // members by falling priority
  std::vector<int32_t> fixings;  // the fixed-move sets still to try, in order
  size_t next_fixing = 0;
};

struct Search {
  const FleetProblem& problem;
  const JointGroup& group;
  const JointBudget& budget;
  JointScratch& scratch;
  // From this step on only parked outside robots remain, so a configuration's step no longer matters.
  int32_t settle = group.around ? group.around->latest_claim + 1 : 0;
  std::vector<Node> nodes{};
  std::vector<Fixing> fixings{};
  std::unordered_map<uint64_t, int32_t> by_hash{};
  // Nodes with fixed-move sets left to try, the lowest score first, then the
  // latest: the sum of the members' estimates, and a step more for every set
  // tried, so that the alternatives of a configuration near the goal come up
  // before a long way round is followed.
  struct Open {
    int64_t score;
    int64_t seq;
    int32_t node;
  };
  static bool open_worse(const Open& a, const Open& b) {
    return a.score != b.score ? a.score > b.score : a.seq < b.seq;
  }
  std::vector<Open> open{};
  std::vector<int64_t> estimates{};  // per node: the sum of its members' estimates
  int64_t seq = 0;
  uint64_t bytes = 0;
  bool cut = false;  // some configuration's fixed-move sets were left untried

  size_t members() const { return group.members.size(); }
  size_t finishing() const { return group.members.size() - group.yielding; }
  int32_t key_time(int32_t time) const { return budget.timeless ? 0 : std::min(time, settle); }

  uint64_t hash_of(const JointConfig& config, int32_t time) const {
    uint64_t hash = 0x243F6A8885A308D3ull ^ static_cast<uint32_t>(key_time(time));
    for (const int32_t cell : config) hash = (hash ^ static_cast<uint32_t>(cell)) * 0x100000001B3ull + (hash >> 29);
    return hash;
  }

  bool home(size_t member, const JointConfig& config) const {
    const RobotJob& job = problem.jobs[static_cast<size_t>(group.members[member])];
    return job.package == FLEET_NO_CELL || config[2 * member + 1] == job.goal;
  }

  // The outside robot that comes to `cell` at `time` or later, which a
  // member resting there would be in the way of, or -1.
  AgentId comes_later(int32_t time, int32_t cell) const {
    const Reservations& around = *group.around;
    const auto at = static_cast<size_t>(cell);
    if (around.parked_since[at] != NEVER) return around.parked_by[at];
    return around.last_claim[at] >= time ? holder(around, around.last_claim[at], cell) : -1;
  }

  void count_blocker(AgentId robot) {
    if (robot < 0) return;
    if (scratch.step.blocked[static_cast<size_t>(robot)]++ == 0) scratch.step.blockers.push_back(robot);
  }

  // Whether every member but those that only make way is home and may
  // stay, off the cells kept clear. A member home but in the way of an
  // outside robot that comes later counts that robot as a blocker: the knot
  // may need it to give way as much as one that turns a move away.
  bool finished(const JointConfig& config, int32_t time) {
    bool done = true;
    for (size_t member = 0; member < finishing(); ++member) {
      if (!home(member, config) || !may_rest_on(problem, group, static_cast<int32_t>(member), config[2 * member])) {
        done = false;
        continue;
      }
      for (size_t body = 0; body < 2; ++body) {
        if (rests_clear(group, time, config[2 * member + body])) continue;
        count_blocker(comes_later(time, config[2 * member + body]));
        done = false;
      }
    }
    return done;
  }

  int32_t find(const JointConfig& config, int32_t time, uint64_t hash) const {
    const auto at = by_hash.find(hash);
    for (int32_t index = at == by_hash.end() ? -1 : at->second; index >= 0;
         index = nodes[static_cast<size_t>(index)].same_hash) {
      const Node& node = nodes[static_cast<size_t>(index)];
      if (key_time(node.time) == key_time(time) && node.config == config) return index;
    }
    return -1;
  }

  int32_t add_fixing(const Fixing& fixing) {
    fixings.push_back(fixing);
    bytes += sizeof(Fixing) + sizeof(int32_t);
    return static_cast<int32_t>(fixings.size()) - 1;
  }

  int32_t add_node(JointConfig config, int32_t time, int32_t parent, std::vector<float> priority, uint64_t hash) {
    Node node;
    node.config = std::move(config);
    node.time = time;
    node.parent = parent;
    node.priority = std::move(priority);
    node.order.resize(members());
    for (size_t member = 0; member < members(); ++member) node.order[member] = static_cast<int32_t>(member);
    std::stable_sort(node.order.begin(), node.order.end(), [&](int32_t a, int32_t b) {
      return node.priority[static_cast<size_t>(a)] > node.priority[static_cast<size_t>(b)];
    });
    node.fixings.push_back(add_fixing({}));
    // Only the members that must finish count: the search ends without the others home.
    int64_t estimate = 0;
    for (size_t member = 0; member < finishing(); ++member)
      estimate += member_estimate(problem, scratch.guide, group, static_cast<int32_t>(member), time,
                                  node.config[2 * member], node.config[2 * member + 1]);
    estimates.push_back(estimate);
    const auto at = by_hash.find(hash);
    node.same_hash = at == by_hash.end() ? -1 : at->second;
    const auto index = static_cast<int32_t>(nodes.size());
    by_hash[hash] = index;
    bytes += members() * (2 * sizeof(int32_t) + sizeof(float) + sizeof(int32_t)) + sizeof(Node) + 32;
    nodes.push_back(std::move(node));
    push_open(index);
    return index;
  }

  void push_open(int32_t index) {
    const Node& node = nodes[static_cast<size_t>(index)];
    open.push_back({estimates[static_cast<size_t>(index)] + static_cast<int64_t>(node.next_fixing), ++seq, index});
    std::push_heap(open.begin(), open.end(), open_worse);
  }

  std::vector<float> next_priority(const Node& from, const JointConfig& config) const {
    std::vector<float> priority = from.priority;
    // A member that only makes way never gains priority: it yields to every member not home.
    for (size_t member = 0; member < members(); ++member)
      priority[member] = home(member, config) || member >= finishing() ? priority[member] - std::floor(priority[member])
                                                                        : priority[member] + 1;
    return priority;
  }

  // The fixings below `at`: the next member of the order with each of its moves, the guide's best first.
  void branch(Node& node, int32_t at) {
    const Fixing parent = fixings[static_cast<size_t>(at)];
    if (static_cast<size_t>(parent.depth) >= members()) return;
    if (budget.fixings_per_configuration && node.fixings.size() >= budget.fixings_per_configuration) {
      cut = true;
      return;
    }
    const int32_t member = node.order[static_cast<size_t>(parent.depth)];
    const auto m = static_cast<size_t>(member) * 2;
    std::array<std::pair<int32_t, uint8_t>, JOINT_MOVES> moves{};
    int count = 0;
    for (uint8_t move = 0; move < JOINT_MOVES; ++move) {
      int32_t cell = 0, package = 0;
      // A move the outside robots' paths take away can never be part of a successor.
      if (!apply_move(problem.grid, node.config[m], node.config[m + 1], move, cell, package) ||
          !outside_allows(group, node.time, node.config[m], node.config[m + 1], cell, package))
        continue;
      moves[static_cast<size_t>(count++)] = {
          member_estimate(problem, scratch.guide, group, member, node.time + 1, cell, package), move};
    }
    // Insertion sort: five entries at most, and GCC misreads std::sort's bounds on a small array.
    for (int k = 1; k < count; ++k)
      for (int j = k; j > 0 && moves[static_cast<size_t>(j)] < moves[static_cast<size_t>(j - 1)]; --j)
        std::swap(moves[static_cast<size_t>(j)], moves[static_cast<size_t>(j - 1)]);
    for (int k = 0; k < count; ++k)
      node.fixings.push_back(add_fixing({at, member, moves[static_cast<size_t>(k)].second, parent.depth + 1}));
  }

  void answer(int32_t goal, JointResult& result) const {
    std::vector<const JointConfig*> steps;
    for (int32_t at = goal; at >= 0; at = nodes[static_cast<size_t>(at)].parent)
      steps.push_back(&nodes[static_cast<size_t>(at)].config);
    std::reverse(steps.begin(), steps.end());
    result.paths.assign(members(), {});
    for (size_t member = 0; member < members(); ++member) {
      IndexPath& path = result.paths[member];
      for (const JointConfig* config : steps) {
        const int32_t cell = (*config)[2 * member], package = (*config)[2 * member + 1];
        path.push_back({cell, package == FLEET_NO_CELL ? cell : package});
      }
      // It stands on its last step once its path ends; one that only made
      // way goes on from the search's last step.
      if (member >= finishing()) continue;
      while (path.size() > 1 && path[path.size() - 1] == path[path.size() - 2]) path.pop_back();
    }
    result.end = JointEnd::Found;
  }

  void run(JointResult& result) {
    if (!guide_robots(problem, group.members, budget.halt, scratch.guide)) {
      result.end = JointEnd::Halted;
      return;
    }
    JointConfig start(members() * 2, FLEET_NO_CELL);
    std::vector<float> priority(members());
    SplitMix64 random{0x5EED};
    for (size_t member = 0; member < members(); ++member) {
      const RobotJob& job = problem.jobs[static_cast<size_t>(group.members[member])];
      start[2 * member] = job.start;
      start[2 * member + 1] = job.package;
      priority[member] = static_cast<float>(random.below(1 << 20)) / static_cast<float>(1 << 20);
    }
    const uint64_t start_hash = hash_of(start, 0);
    const bool done = finished(start, 0);
    add_node(std::move(start), 0, -1, std::move(priority), start_hash);
    result.configurations = 1;
    if (done) return answer(0, result);
    std::vector<FixedMove> fixed;
    while (!open.empty()) {
      if (budget.halt.due_at(result.iterations)) {
        result.end = JointEnd::Halted;
        return;
      }
      if (result.iterations >= budget.iterations || bytes > budget.bytes) {
        result.end = JointEnd::Capped;
        return;
      }
      std::pop_heap(open.begin(), open.end(), open_worse);
      const int32_t at = open.back().node;
      open.pop_back();
      Node& node = nodes[static_cast<size_t>(at)];
      ++result.iterations;
      const int32_t fixing = node.fixings[node.next_fixing++];
      branch(node, fixing);
      if (node.next_fixing < node.fixings.size()) push_open(at);
      fixed.clear();
      for (int32_t f = fixing; fixings[static_cast<size_t>(f)].parent >= 0; f = fixings[static_cast<size_t>(f)].parent)
        fixed.push_back({fixings[static_cast<size_t>(f)].member, fixings[static_cast<size_t>(f)].move});
      std::reverse(fixed.begin(), fixed.end());
      auto next = joint_step(problem, scratch.guide, group, node.config, node.time, node.order, fixed, scratch.step);
      if (!next) continue;
      const int32_t time = node.time + 1;
      const uint64_t hash = hash_of(*next, time);
      const int32_t known = find(*next, time, hash);
      // A configuration met again is on the open list already, or has no fixed-move sets left.
      if (known >= 0) continue;
      std::vector<float> next_priorities = next_priority(node, *next);
      const bool done_now = finished(*next, time);
      const int32_t made = add_node(std::move(*next), time, at, std::move(next_priorities), hash);
      ++result.configurations;
      if (done_now) return answer(made, result);
    }
    result.end = cut || (budget.timeless && group.around) ? JointEnd::Capped : JointEnd::Exhausted;
  }
};

}  // namespace

JointScratch joint_scratch(const FleetProblem& problem) { return {.guide = {}, .step = step_scratch(problem)}; }

JointResult joint_search(const FleetProblem& problem, const JointGroup& group, const JointBudget& budget,
                         JointScratch& scratch) {
  JointResult result;
  for (const AgentId robot : scratch.step.blockers) scratch.step.blocked[static_cast<size_t>(robot)] = 0;
  scratch.step.blockers.clear();
  Search search{.problem = problem, .group = group, .budget = budget, .scratch = scratch};
  search.run(result);
  result.blockers = scratch.step.blockers;
  const auto hits = [&](AgentId robot) { return scratch.step.blocked[static_cast<size_t>(robot)]; };
  std::sort(result.blockers.begin(), result.blockers.end(),
            [&](AgentId a, AgentId b) { return hits(a) != hits(b) ? hits(a) > hits(b) : a < b; });
  return result;
}
