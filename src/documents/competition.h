// The lifelong competition's problem files: a problem (.json) naming a map,
// an agents file and a tasks file relative to itself, with the team size and
// the share of tasks revealed at a time. Cells are indices row * width +
// column, as the files write them. Reading returns the problem or one
// sentence saying what could not be read; it never checks whether a task can
// be done, only that its cells lie on the map.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/cell.h"

// Read by the one map reader, with the competition's letters: only `@` and `T` block.
using CompetitionMap = CellMap;

struct CompetitionProblem {
  CompetitionMap map;
  std::vector<int32_t> starts;              // the first teamSize start cells, robot i on starts[i]
  std::vector<std::vector<int32_t>> tasks;  // each the cells to visit in order, never empty
  double reveal_ratio = 1.0;                // numTasksReveal
  size_t revealed_at_once = 0;              // floor(reveal_ratio * team size), at least 1
};

std::variant<CompetitionProblem, std::string> read_competition_problem(const std::string& path);

// The map file `name` holding `text`, or "NAME:LINE[:COLUMN]: what is wrong".
std::variant<CompetitionMap, std::string> parse_competition_map(const std::string& text, const std::string& name);
