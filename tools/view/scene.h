// What the viewer draws: the map, and every robot with its plan, its package
// and its goal, plus the checker's verdict on the plan and, for a plan that
// breaks a rule, where and when it does. A null plan gives each robot a plan of
// its start alone. Building fails only when the plan's entries cannot be
// matched to the problem's robots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "documents/output.h"

struct SceneRobot {
  bool has_package = false;
  Cell goal;
  RobotPlan plan;  // never empty
  // The step from which the package rests on its goal to the end of the plan;
  // nothing for a robot without a package or a package that ends elsewhere.
  std::optional<size_t> delivered_from;
};

struct Scene {
  CellMap map;
  std::vector<SceneRobot> robots;
  size_t last_step = 0;                // the last time step of the longest plan
  std::string verdict;                 // "valid: ...", "invalid: ..." or "no plan (results is null)"
  std::optional<Violation> violation;  // the checker's first violation of an invalid plan
};

std::variant<Scene, std::string> build_scene(const Problem& problem, const Output& plan);

// The situation of a robot at a step; after its plan ends it stands on its last step.
const PlanStep& step_of(const SceneRobot& robot, size_t step);

bool is_delivered(const SceneRobot& robot, size_t step);

// The robot's colour, the same in the page and in the static drawing.
std::string robot_colour(size_t robot);
std::string package_colour(size_t robot);
