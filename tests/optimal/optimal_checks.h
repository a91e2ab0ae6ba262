// What the optimal solver's tests share: small random problems whose bodies
// all start on free cells of their own, and the independent checker's verdict
// on a plan.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "model/random.h"
#include "planner/types.h"
#include "support/plan_entries.h"
#include "support/random_problems.h"

inline Problem load(const std::string& text) {
  auto loaded = load_problem(text);
  EXPECT_TRUE(std::holds_alternative<Problem>(loaded)) << text;
  return std::get<Problem>(std::move(loaded));
}

// A grid of `height` x `width` with about `wall_percent` walls, `robots`
// robots, each with a package at `package_percent` whose goal is a few
// pushes away on the bare map; every body on a free cell of its own.
inline Problem problem_on_cells(SplitMix64& random, const std::vector<char>& cells, int height, int width, int robots,
                                int package_percent);

inline Problem small_problem(uint64_t seed, int height, int width, int wall_percent, int robots, int package_percent) {
  SplitMix64 random{seed};
  std::vector<char> cells(static_cast<size_t>(height * width), '.');
  for (char& cell : cells)
    if (static_cast<int>(random.below(100)) < wall_percent) cell = '#';
  return problem_on_cells(random, cells, height, width, robots, package_percent);
}

// The bodies and goals of such a problem on a given layout of walls ('#') and free cells.
inline Problem problem_on_cells(SplitMix64& random, const std::vector<char>& cells, int height, int width, int robots,
                                int package_percent) {
  auto below = [&](int bound) { return static_cast<int>(random.below(static_cast<uint64_t>(bound))); };
  std::vector<int> open;
  for (int i = 0; i < height * width; ++i)
    if (cells[static_cast<size_t>(i)] == '.') open.push_back(i);
  for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[random.next() % i]);
  std::string text = "{\"grid\":[";
  auto add_cell = [&](int index) {
    text.append("[")
        .append(std::to_string(index / width))
        .append(",")
        .append(std::to_string(index % width))
        .append("]");
  };
  append_grid_rows(text, cells, height, width);
  text += "],\"tasks\":[";
  auto free_cell = [&](int row, int column) {
    return row >= 0 && row < height && column >= 0 && column < width &&
           cells[static_cast<size_t>(row * width + column)] == '.';
  };
  // A goal a few pushes away on the bare map, so that most packages can reach theirs alone.
  auto goal_from = [&](int index) {
    int row = index / width, column = index % width;
    const int pushes = 1 + below(4);
    for (int push = 0; push < pushes; ++push) {
      const int direction = below(4);
      const int dr = direction == 0 ? -1 : direction == 1 ? 1 : 0, dc = direction == 2 ? -1 : direction == 3 ? 1 : 0;
      if (free_cell(row + dr, column + dc) && free_cell(row - dr, column - dc)) {
        row += dr;
        column += dc;
      }
    }
    return row * width + column;
  };
  size_t next = 0;
  for (int robot = 0; robot < robots && next + 2 <= open.size(); ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    add_cell(open[next++]);
    int goal = open[static_cast<size_t>(below(static_cast<int>(open.size())))];
    if (below(100) < package_percent) {
      text += ",\"package\":";
      goal = goal_from(open[next]);
      add_cell(open[next++]);
    }
    text += ",\"goal\":";
    add_cell(goal);
    text += "}";
  }
  text += "]}";
  return load(text);
}

// The checker's verdict on one path per robot: empty when valid.
inline std::string violation(const Problem& problem, const std::vector<Path>& paths) {
  const auto verdict = check_plan(problem, plan_entries(paths));
  if (const auto* why = std::get_if<std::string>(&verdict)) return *why;
  return "";
}

// The sum of costs as the checker counts it.
inline uint64_t checked_cost(const Problem& problem, const std::vector<Path>& paths) {
  const auto verdict = check_plan(problem, plan_entries(paths));
  const auto* summary = std::get_if<PlanSummary>(&verdict);
  return summary ? summary->sum_of_costs : UINT64_MAX;
}
