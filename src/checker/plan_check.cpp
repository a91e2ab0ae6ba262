/*
 * Takes the raw entries of a plan document through matching, rule checks and totals, stopping at
 * the first failure. check_plan hands the entries to plans_by_robot, the resulting paths to
 * find_violation, and counts figures only when neither objects. The order matters: the rule checks
 * get exactly one non-empty path per task, indexed by robot number. A failure travels as a
 * finished sentence, in the string side of a variant or inside a Violation.
 */
#include "checker/plan_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "checker/collisions.h"
#include "checker/figures.h"
#include "checker/motion_rules.h"
#include "model/text.h"

namespace {

bool is_digits(const std::string& key) {
  // all_of is true for an empty range, so without the first test an empty key would pass as a
  // number.
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The robot number a key names, for decimal digits without leading zeros;
// numbers too long for 64 bits come back as the largest value, which no robot has.
std::optional<uint64_t> robot_number(const std::string& key) {
  if (!is_digits(key) || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  // Nineteen digits stay below 10^19, which fits in 64 unsigned bits, so the loop below cannot
  // overflow.
  if (key.size() > 19) return UINT64_MAX;
  uint64_t value = 0;
  for (char c : key) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

std::string robots_of(size_t task_count) {
  // Zero is handled first because task_count - 1 would wrap around in the last case.
  if (task_count == 0) return "the problem has no tasks";
  if (task_count == 1) return "the problem has 1 task (robot 0)";
  return "the problem has " + std::to_string(task_count) + " tasks (robots 0 to " + std::to_string(task_count - 1) +
         ")";
}

}  // namespace

std::string cell_text(Cell cell) { return cat("(", std::to_string(cell.row), ", ", std::to_string(cell.column), ")"); }

std::variant<std::vector<RobotPlan>, std::string> plans_by_robot(size_t task_count,
                                                                 const std::vector<ResultEntry>& entries) {
  // Borrowed pointers into entries; null marks a robot not seen yet.
  std::vector<const ResultEntry*> by_robot(task_count, nullptr);
  for (const ResultEntry& entry : entries) {
    const auto number = robot_number(entry.key);
    if (!number) {
      // Both refusals arrive as nullopt: "07" gets the leading-zero message, "x7" the other.
      if (is_digits(entry.key))
        return "the plan has an entry \"" + entry.key + "\", but robot numbers are written without leading zeros";
      return "the plan has an entry \"" + entry.key + "\", which is not a robot number";
    }
    // Must come before by_robot is indexed with the number.
    if (*number >= task_count) return "the plan has an entry for robot " + entry.key + ", but " + robots_of(task_count);
    if (by_robot[*number] != nullptr) return "the plan has two entries for robot " + entry.key;
    by_robot[*number] = &entry;
  }
  std::vector<RobotPlan> plans(task_count);
  for (size_t robot = 0; robot < task_count; ++robot) {
    const ResultEntry* entry = by_robot[robot];
    // Duplicates and numbers out of range have already returned, so null here means the robot's
    // entry is missing.
    if (entry == nullptr)
      return "the plan has no entry for robot " + std::to_string(robot) + ", but " + robots_of(task_count);
    if (entry->steps.empty()) return "the path of robot " + std::to_string(robot) + " is empty";
    plans[robot].reserve(entry->steps.size());
    for (const StepPair& step : entry->steps)
      plans[robot].push_back(PlanStep{{step[0][0], step[0][1]}, {step[1][0], step[1][1]}});
  }
  return plans;
}

std::optional<Violation> find_violation(const Problem& problem, const std::vector<RobotPlan>& plans) {
  // Collisions are only looked for once every robot moves legally on its own,
  // so that a swap is always a pair of single steps.
  if (auto why = find_motion_violation(problem.map, problem.tasks, plans)) return why;
  return find_first_collision(problem.tasks, plans);
}

std::variant<PlanSummary, std::string> check_plan(const Problem& problem, const std::vector<ResultEntry>& entries) {
  auto matched = plans_by_robot(problem.tasks.size(), entries);
  if (auto* why = std::get_if<std::string>(&matched)) return *why;
  const auto& plans = std::get<std::vector<RobotPlan>>(matched);
  if (auto why = find_violation(problem, plans)) return why->sentence;

  PlanFigures figures;
  for (const RobotPlan& plan : plans) add_path(figures, plan.size());
  return PlanSummary{figures.robots, figures.sum_of_costs, figures.makespan, figures.sum_of_path_lengths};
}

std::string render_summary(const PlanSummary& summary) {
  // The two sums differ by one step per robot: paths totalling 14 for 3 robots cost 11.
  return cat(std::to_string(summary.robots), summary.robots == 1 ? " robot" : " robots", ", sum of costs ",
             std::to_string(summary.sum_of_costs),
             " (steps moved and waited, step 0 not counted), sum of path lengths ",
             std::to_string(summary.sum_of_path_lengths), ", makespan ", std::to_string(summary.makespan));
}
