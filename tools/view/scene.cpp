/*
 * Turns a problem and its plan into the scene to draw, and answers where a robot stands at a step.
 * Entries that cannot be matched to robots end the build with an error text, while a plan that
 * breaks a rule still becomes a scene, with its verdict and violation. The per-robot plans are
 * then moved into the scene, and the delivery steps are worked out from there.
 */
#include "view/scene.h"

#include <algorithm>

#include "model/text.h"

namespace {

// A package that passes over its goal and leaves it again is not delivered
// then: only the last stretch on the goal counts.
std::optional<size_t> delivery_step(const SceneRobot& robot) {
  if (!robot.has_package || !(robot.plan.back().package == robot.goal)) return std::nullopt;
  // Walks back from the end while the package is on its goal: on it at steps 1, 3 and 4 of 0 to 4,
  // the walk stops at 3, since step 2 is off the goal.
  size_t step = robot.plan.size() - 1;
  while (step > 0 && robot.plan[step - 1].package == robot.goal) --step;
  return step;
}

}  // namespace

std::variant<Scene, std::string> build_scene(const Problem& problem, const Output& plan) {
  Scene scene;
  scene.map = problem.map;
  std::vector<RobotPlan> plans;
  if (plan.results) {
    auto matched = plans_by_robot(problem.tasks.size(), *plan.results);
    if (auto* why = std::get_if<std::string>(&matched)) return *why;
    plans = std::move(std::get<std::vector<RobotPlan>>(matched));
    auto verdict = check_plan(problem, *plan.results);
    if (auto* why = std::get_if<std::string>(&verdict)) {
      scene.verdict = "invalid: " + *why;
      // Needs `plans` whole, so it runs before the loop below moves them out robot by robot.
      scene.violation = find_violation(problem, plans);
    } else {
      scene.verdict = "valid: " + render_summary(std::get<PlanSummary>(verdict));
    }
  } else {
    // Without a package the start cell only fills the field; `has_package` stays false, so
    // `delivery_step` never compares it.
    for (const Task& task : problem.tasks) plans.push_back({PlanStep{task.start, task.package.value_or(task.start)}});
    scene.verdict = "no plan (results is null)";
  }
  for (size_t robot = 0; robot < problem.tasks.size(); ++robot) {
    const Task& task = problem.tasks[robot];
    // The size is read before the plan is moved away; an empty plan would wrap around here.
    scene.last_step = std::max(scene.last_step, plans[robot].size() - 1);
    scene.robots.push_back(SceneRobot{task.package.has_value(), task.goal, std::move(plans[robot]), std::nullopt});
    scene.robots.back().delivered_from = delivery_step(scene.robots.back());
  }
  return scene;
}

const PlanStep& step_of(const SceneRobot& robot, size_t step) {
  return robot.plan[std::min(step, robot.plan.size() - 1)];
}

bool is_delivered(const SceneRobot& robot, size_t step) {
  return robot.delivered_from && *robot.delivered_from <= step;
}

namespace {

// Successive robots are a golden angle apart on the colour wheel, so that
// neighbours in number never look alike.
unsigned hue(size_t robot) { return static_cast<unsigned>((static_cast<uint64_t>(robot) * 137508 / 1000) % 360); }

}  // namespace

std::string robot_colour(size_t robot) { return cat("hsl(", std::to_string(hue(robot)), ",70%,40%)"); }

std::string package_colour(size_t robot) { return cat("hsl(", std::to_string(hue(robot)), ",75%,72%)"); }
