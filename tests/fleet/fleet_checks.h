// What the fleet tests share: problems read the way the checker reads them,
// and the checker's verdict on paths in the fleet's grid indices.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "fleet/fleet_problem.h"
#include "support/plan_entries.h"
#include "support/process_runner.h"

inline Problem load(const std::string& text) {
  auto loaded = load_problem(text);
  EXPECT_TRUE(std::holds_alternative<Problem>(loaded)) << text;
  return std::get<Problem>(std::move(loaded));
}

// Some robots of a suite instance (`suite/name.json` under the bench's
// suites), renumbered from 0 in the order given, on the instance's map.
inline Problem suite_robots(const std::string& instance, const std::vector<size_t>& robots) {
  const std::filesystem::path path = std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/suites" / instance;
  Problem problem = load(read_file(path.string()));
  TaskList kept;
  for (const size_t robot : robots) kept.push_back(problem.tasks.at(robot));
  problem.tasks = std::move(kept);
  return problem;
}

// Whether every robot and package starts on a free cell of the map. The
// checker holds every plan of any other problem broken at step 0, and the
// library refuses such problems before a solver sees them; the fleet still
// plans them, as if those bodies could step off.
inline bool starts_on_free_cells(const Problem& problem) {
  for (const Task& task : problem.tasks) {
    if (!is_free(problem.map, task.start)) return false;
    if (task.package && !is_free(problem.map, *task.package)) return false;
  }
  return true;
}

// The checker's verdict on one path per robot of `problem`: empty when valid.
inline std::string violation(const Problem& problem, const std::vector<Path>& paths) {
  const auto verdict = check_plan(problem, plan_entries(paths));
  if (const auto* why = std::get_if<std::string>(&verdict)) return *why;
  return "";
}

// The same for paths in the fleet's grid indices.
inline std::string violation(const Problem& problem, const FleetProblem& fleet, const std::vector<IndexPath>& paths) {
  std::vector<Path> cells;
  for (const IndexPath& path : paths) cells.push_back(to_path(fleet.grid, path));
  return violation(problem, cells);
}
