#include "improve/improve.h"

#include <algorithm>
#include <array>
#include <utility>

#include "improve/groups.h"
#include "improve/joint_replan.h"
#include "improve/plan_state.h"
#include "improve/rule_weights.h"

namespace {

using Clock = std::chrono::steady_clock;

// A robot of a group expands at most this many states to find its new path:
// a group whose robots need more is given up, and the next one tried.
constexpr uint64_t REPLAN_CAP = uint64_t{1} << 16;
// Expansions counted as one unit of work when sizes are judged.
constexpr double WORK_UNIT = 4096;

void shuffle_robots(std::vector<AgentId>& robots, SplitMix64& random) {
  for (size_t i = robots.size(); i > 1; --i) std::swap(robots[i - 1], robots[random.below(i)]);
}

TimedResult replan_one(ImproveState& state, AgentId robot, int32_t longest, const Halt& halt) {
  return replan_robot(state, robot, longest, REPLAN_CAP, halt);
}

struct GroupOutcome {
  uint64_t saved = 0;  // length the group's new paths saved
  bool moved = false;  // new paths kept at the old cost
};

// Frees the group and plans its robots again one after the other, in the
// order given, each among the paths of all the others. The new paths are
// kept when they cost less in all than the old ones, or as much when
// `keep_equal` and they differ; otherwise the old ones are put back.
GroupOutcome replan_group(ImproveState& state, const std::vector<AgentId>& order, bool keep_equal, const Halt& halt) {
  std::vector<IndexPath> old;
  uint64_t old_lengths = 0;
  uint64_t least_left = 0;  // the shortest the robots not planned yet can be
  for (const AgentId robot : order) {
    IndexPath& path = state.paths[static_cast<size_t>(robot)];
    release_path(state.reservations, path);
    old_lengths += path.size();
    least_left += state.alone_lengths[static_cast<size_t>(robot)];
    old.push_back(std::move(path));
    path.clear();
  }
  // The most the group's new lengths may add up to.
  const uint64_t most = keep_equal ? old_lengths : old_lengths - 1;
  uint64_t new_lengths = 0;
  size_t planned = 0;
  for (; planned < order.size(); ++planned) {
    const AgentId robot = order[planned];
    least_left -= state.alone_lengths[static_cast<size_t>(robot)];
    const int64_t room = static_cast<int64_t>(most) - static_cast<int64_t>(new_lengths + least_left);
    if (room < static_cast<int64_t>(state.alone_lengths[static_cast<size_t>(robot)])) break;
    TimedResult found = replan_one(state, robot, static_cast<int32_t>(std::min<int64_t>(room, NEVER)), halt);
    if (found.end != SearchEnd::Found) break;
    new_lengths += found.path.size();
    reserve_path(state.reservations, robot, found.path);
    state.paths[static_cast<size_t>(robot)] = std::move(found.path);
    // Past this the group can no longer come out within `most`.
    if (new_lengths + least_left > most) {
      ++planned;
      break;
    }
  }
  if (planned == order.size() && new_lengths <= most) {
    state.path_lengths -= old_lengths - new_lengths;
    if (new_lengths < old_lengths) return {old_lengths - new_lengths, false};
    for (size_t k = 0; k < order.size(); ++k)
      if (state.paths[static_cast<size_t>(order[k])] != old[k]) return {0, true};
    return {};
  }
  for (size_t k = 0; k < planned; ++k) release_path(state.reservations, state.paths[static_cast<size_t>(order[k])]);
  for (size_t k = 0; k < order.size(); ++k) {
    state.paths[static_cast<size_t>(order[k])] = std::move(old[k]);
    reserve_path(state.reservations, order[k], state.paths[static_cast<size_t>(order[k])]);
  }
  return {};
}

// The group's robots searched together among the others; kept as replan_group keeps a group's paths.
GroupOutcome replan_jointly(ImproveState& state, const std::vector<AgentId>& group, bool keep_equal, const Halt& halt) {
  uint64_t old_lengths = 0;
  for (const AgentId robot : group) {
    release_path(state.reservations, state.paths[static_cast<size_t>(robot)]);
    old_lengths += state.paths[static_cast<size_t>(robot)].size();
  }
  const auto found = replan_together(state, group, keep_equal ? old_lengths : old_lengths - 1, halt);
  GroupOutcome outcome;
  if (found) {
    uint64_t new_lengths = 0;
    for (size_t k = 0; k < group.size(); ++k) {
      IndexPath& path = state.paths[static_cast<size_t>(group[k])];
      new_lengths += (*found)[k].size();
      outcome.moved = outcome.moved || (*found)[k] != path;
      path = (*found)[k];
    }
    outcome.saved = old_lengths - new_lengths;
    outcome.moved = outcome.moved && outcome.saved == 0;
    state.path_lengths -= outcome.saved;
  }
  for (const AgentId robot : group) reserve_path(state.reservations, robot, state.paths[static_cast<size_t>(robot)]);
  return outcome;
}

bool at_lower_bound(const ImproveState& state, std::optional<uint64_t> known) {
  if (known && state.path_lengths <= *known) return true;
  uint64_t least = 0;
  for (size_t robot = 0; robot < state.paths.size(); ++robot) {
    if (state.alone[robot].empty()) return false;
    least += state.alone_lengths[robot];
  }
  return state.path_lengths <= least;
}

}  // namespace

const char* group_rule_name(GroupRule rule) {
  switch (rule) {
    case GroupRule::Delays: return "delays";
    case GroupRule::Congestion: return "congestion";
    case GroupRule::Random: return "random";
    case GroupRule::Crossing: return "crossing";
    case GroupRule::Blockers: return "blockers";
    case GroupRule::Pair: return "pair";
    case GroupRule::Window: return "window";
  }
  return "random";
}

ImproveAnswer improve_plan(const TaskList& tasks, const CellMap& map, const std::vector<Path>& first,
                           const ImproveOptions& options) {
  const Clock::time_point start = Clock::now();
  const auto since_start = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  ImproveAnswer answer;
  answer.paths = first;
  for (const Path& path : first) answer.stats.first_path_lengths += path.size();
  answer.stats.best_path_lengths = answer.stats.first_path_lengths;
  answer.stats.curve.push_back({0, 0, answer.stats.first_path_lengths});
  const Halt halt{options.deadline, options.stop};
  std::optional<ImproveState> begun = start_state(tasks, map, first, halt);
  if (!begun || options.group_size == 0 || (options.rules & ((1u << GROUP_RULES) - 1)) == 0) return answer;
  ImproveState& state = *begun;
  ImproveStats& stats = answer.stats;
  SplitMix64 random{options.seed};
  Roulette<GROUP_RULES> weights = start_weights<GROUP_RULES>(options.rules);
  // Sizes 2, 4, 8, ... up to the options' (size k is 2 << k), the largest always allowed.
  std::array<size_t, GROUP_SIZES> sizes{};
  uint32_t allowed_sizes = 0;
  for (size_t k = 0; k < GROUP_SIZES; ++k) {
    sizes[k] = std::min(options.group_size, size_t{2} << k);
    if (k == 0 || sizes[k] != sizes[k - 1]) allowed_sizes |= 1u << k;
  }
  Roulette<GROUP_SIZES> size_weights = start_weights<GROUP_SIZES>(allowed_sizes);
  Clock::time_point next_report = start + options.progress_every;
  while (!options.iterations || stats.iterations < *options.iterations) {
    if (halt.due() || at_lower_bound(state, options.least_path_lengths)) break;
    const auto rule = static_cast<GroupRule>(choose(weights, random));
    // A pair's round is counted with the smallest groups, though its size
    // (two, or up to the joint size) is not theirs and teaches the sizes nothing.
    const bool together = rule == GroupRule::Pair;
    const size_t size_choice = together ? 0 : choose(size_weights, random);
    const size_t joint = std::clamp<size_t>(options.joint_size, 2, 3);
    const size_t size = !together ? sizes[size_choice] : joint > 2 ? 2 + random.below(joint - 1) : 2;
    const uint64_t work_before = state.expansions;
    std::vector<AgentId> group = pick_group(rule, state, size, random);
    if (group.empty()) break;
    ++stats.iterations;
    ++stats.rules[static_cast<size_t>(rule)].tried;
    GroupOutcome outcome;
    if (together && group.size() >= 2) {
      outcome = replan_jointly(state, group, options.sideways, halt);
    } else {
      shuffle_robots(group, random);
      outcome = replan_group(state, group, options.sideways, halt);
    }
    const uint64_t saved = outcome.saved;
    if (outcome.moved) ++stats.sideways;
    ++stats.sizes[size_choice].tried;
    if (saved > 0) ++stats.sizes[size_choice].accepted;
    learn(weights, static_cast<size_t>(rule), static_cast<double>(saved));
    // Sizes are judged by length saved per search work, as a larger group costs more to replan.
    const double work = static_cast<double>(state.expansions - work_before) / WORK_UNIT;
    if (!together) learn(size_weights, size_choice, static_cast<double>(saved) / std::max(1.0, work));
    if (saved > 0) {
      ++stats.accepted;
      ++stats.rules[static_cast<size_t>(rule)].accepted;
      stats.best_path_lengths = state.path_lengths;
      stats.best_seconds = since_start();
      stats.curve.push_back({stats.best_seconds, stats.iterations, state.path_lengths});
    }
    if (options.progress && Clock::now() >= next_report) {
      next_report = Clock::now() + options.progress_every;
      options.progress({stats.iterations, stats.accepted, state.paths.size(), state.path_lengths});
    }
  }
  stats.expansions = state.expansions;
  if (stats.accepted == 0) return answer;
  for (size_t robot = 0; robot < state.paths.size(); ++robot)
    answer.paths[robot] = to_path(state.problem.grid, state.paths[robot]);
  return answer;
}
