// The plan check of pushplan-check, with nothing taken from the solvers: a
// plan is matched to the robots of its problem and tested against the rules
// of motion and of collision. The verdict names the first broken rule with
// its step, cells and robots, or sums the plan up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pushplan/problem.h"
#include "pushplan/solve.h"

namespace pushplan {

// One entry of a plan document, in document order: the key as written ("0",
// "1", ...; a wrong key is the checker's to name) and the steps.
struct PlanEntry {
  std::string key;
  std::vector<Step> steps;
};

struct PlanDocument {
  std::optional<std::vector<PlanEntry>> results;  // none for {"results":null}
};

struct PlanSummary {
  uint64_t robots = 0;
  uint64_t sum_of_costs = 0;  // steps moved and waited: each path's length - 1, summed
  uint64_t makespan = 0;      // the last time step of the longest path
};

// The broken rule as a sentence, the step at which it is broken, the cells it
// concerns and the robots involved. A plan whose entries do not match the
// robots has only the sentence.
struct Violation {
  std::string sentence;
  std::optional<size_t> step;
  std::vector<Cell> cells;
  std::vector<size_t> robots;
};

enum class VerdictKind { Valid, Invalid, NoPlan };

struct Verdict {
  VerdictKind kind = VerdictKind::NoPlan;
  std::string line;  // what pushplan-check prints: "valid: ...", "invalid: ...", "no plan (results is null)"
  std::optional<PlanSummary> summary;  // for a valid plan
  std::optional<Violation> violation;  // for an invalid one
};

// A plan document as pushplan-check reads it; the description is its diagnostic.
std::variant<PlanDocument, Error> read_plan(std::string_view json);

// An Error when the problem's grid cannot be planned on.
std::variant<Verdict, Error> check_document(const Problem& problem, const PlanDocument& plan);

// The plan of an answer, robot i being element i; none checks as no plan.
std::variant<Verdict, Error> check_plan(const Problem& problem, const std::optional<std::vector<RobotPath>>& plan);

}  // namespace pushplan
