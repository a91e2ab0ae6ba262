// The bench's one door into the solvers: solve_problem runs a problem document
// through the chosen solver and returns what the planner would print together
// with the counters the bench reports. Everything the bench knows about a
// solver's statistics is in solver_call.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Solver { Exact, Fleet };

struct SolverCounters {
  uint64_t nodes = 0;  // high-level nodes examined
  uint64_t push_expansions = 0;
  uint64_t idle_expansions = 0;
  uint64_t swept_states = 0;  // states reached by the layered sweeps
};

struct SolverAnswer {
  bool failed = false;  // a fatal error: `printed` is its diagnostic line
  std::string printed;  // the bytes the planner prints: the document and its line feed, or the diagnostic
  SolverCounters counters;
  std::optional<uint64_t> lower_bound;  // of the sum of costs, when the solver knows one
  std::string null_reason;              // why there is no plan, for a {"results":null} answer
};

SolverAnswer solve_problem(Solver solver, std::string_view problem);

std::optional<Solver> solver_named(std::string_view name);
const char* solver_name(Solver solver);
