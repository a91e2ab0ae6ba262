// Anytime improvement of a fleet plan: large-neighbourhood search that frees
// a group of robots, replans them one by one with the exact single-robot
// search among the others' fixed paths and keeps the group's new paths when
// they cost less. Groups are chosen by rules whose weights follow their gains.
// The answer is never worse than the plan given; the same problem, plan, seed
// and iterations give the same paths whenever no deadline or stop cuts in.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

// How a group of robots to replan is chosen.
enum class GroupRule : uint8_t {
  Delays,      // a delayed robot and the robots on its own shortest path, and theirs in turn
  Congestion,  // the robots near one place and time where a delayed robot waits or turns away
  Random,      // robots drawn at random
  Crossing,    // the robots whose paths pass one crossing a delayed robot goes through, nearest in time first
  Blockers,    // a delayed robot and the robots that turn its search among the others away most often
  Pair,        // a delayed robot and one or two of those most in its way, searched together, not one after the other
  Window,      // the robots in one window of the map and of time where many wait
};
inline constexpr size_t GROUP_RULES = 7;
// The group sizes a round draws from: 2 << k robots for k below this.
inline constexpr size_t GROUP_SIZES = 5;

struct ImprovePoint {
  double seconds = 0;      // since the improvement started
  uint64_t iteration = 0;  // groups tried before this plan
  uint64_t path_lengths = 0;
};

struct ImproveProgress {
  uint64_t iterations = 0;
  uint64_t accepted = 0;
  size_t robots = 0;
  uint64_t best_path_lengths = 0;
};

struct ImproveOptions {
  uint64_t seed = 0;
  std::optional<uint64_t> iterations = {};  // groups tried at most; none: until the deadline or the stop
  std::optional<std::chrono::steady_clock::time_point> deadline = {};
  const std::atomic<bool>* stop = nullptr;
  // The rules that may be chosen, bit r for GroupRule r.
  uint32_t rules = (1u << GROUP_RULES) - 1;
  // Robots freed at once, at most: each round frees 2, 4, 8, ... up to this,
  // a size drawn by weights that follow the length saved per search work.
  size_t group_size = 32;
  // Keep a group's new paths when they cost as much as the old ones, so that
  // the plan moves along a plateau of equal cost and later groups meet other
  // paths. The plan never costs more than the best found, so none is lost.
  bool sideways = true;
  // The pair rule searches two robots together, or up to this many (at
  // most 3): a delayed robot and partners in its way.
  size_t joint_size = 3;
  // A sum of path lengths no plan can undercut (a lower bound): a plan there ends the improvement.
  std::optional<uint64_t> least_path_lengths = {};
  std::function<void(const ImproveProgress&)> progress = {};
  std::chrono::steady_clock::duration progress_every = std::chrono::seconds(1);
};

struct RuleCount {
  uint64_t tried = 0;
  uint64_t accepted = 0;
};

struct ImproveStats {
  uint64_t first_path_lengths = 0;  // sum of path lengths of the plan given
  uint64_t best_path_lengths = 0;
  double best_seconds = 0;  // since the improvement started, when the best plan was found
  uint64_t iterations = 0;  // groups tried
  uint64_t accepted = 0;    // groups whose new paths were kept as cheaper
  uint64_t sideways = 0;    // groups whose new paths were kept at equal cost
  uint64_t expansions = 0;
  std::array<RuleCount, GROUP_RULES> rules{};
  std::array<RuleCount, GROUP_SIZES> sizes{};  // by size drawn, 2 << k
  std::vector<ImprovePoint> curve;             // the first plan, then every cheaper one
};

struct ImproveAnswer {
  std::vector<Path> paths;  // the plan given when nothing cheaper was found
  ImproveStats stats;
};

// `first` holds one collision-free path per robot of `tasks` on `map`.
ImproveAnswer improve_plan(const TaskList& tasks, const CellMap& map, const std::vector<Path>& first,
                           const ImproveOptions& options);

const char* group_rule_name(GroupRule rule);
