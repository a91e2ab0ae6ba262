/*
 * Turns the outcome of one child into a report row and lays that row out as text.
 * describe_instance takes over time and memory, then either the reason for a bad end or the
 * counters of an answer, whose printed document measure_answer reads back to get the plan's
 * figures. Those figures thus come from the same bytes that are compared with the expected file,
 * not from the solver's own statistics. table_row prints "-" for counts that are missing.
 */
#include "campaign/instance_report.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "checker/plan_reader.h"
#include "documents/input.h"
#include "model/text.h"

namespace {

// Parses the problem a second time, in the parent, so that the count is known even for a child
// that was stopped or crashed.
std::optional<uint64_t> robot_count(const std::string& problem_text) {
  auto parsed = parse_input(problem_text);
  if (auto* input = std::get_if<Input>(&parsed)) return input->tasks.size();
  return std::nullopt;
}

std::string without_line_feed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Plan or no plan from the printed document, with the plan's figures.
void measure_answer(const SolverAnswer& answer, StatsRow& row) {
  auto read = read_plan(answer.printed);
  if (auto* why = std::get_if<PlanReadError>(&read)) {
    row.outcome = "error";
    row.reason = cat("the answer is not a plan document: ", render_plan_read_error(*why));
    return;
  }
  const Output& output = std::get<Output>(read);
  // A document without results is a valid answer. The reason is taken from the solver's answer,
  // since the plan document is not asked for one.
  if (!output.results) {
    row.outcome = "no plan";
    row.reason = answer.null_reason;
    return;
  }
  row.outcome = "plan";
  PlanFigures figures;
  for (const ResultEntry& entry : *output.results) add_path(figures, entry.steps.size());
  row.plan = figures;
}

std::string number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : "-"; }

// The member pointer picks the figure, so one helper serves every column and a row without a plan
// gives no value instead of 0.
std::optional<uint64_t> figure(const StatsRow& row, uint64_t PlanFigures::*field) {
  return row.plan ? std::optional<uint64_t>((*row.plan).*field) : std::nullopt;
}

}  // namespace

InstanceRow describe_instance(const std::string& instance, const std::string& problem_text, Solver solver,
                              ChildOutcome&& outcome, const std::optional<std::string>& expected_bytes) {
  InstanceRow described;
  StatsRow& row = described.stats;
  row.instance = instance;
  row.robots = robot_count(problem_text);
  row.solver = solver_name(solver);
  row.wall_seconds = outcome.wall_seconds;
  row.peak_memory_mib = outcome.peak_memory_mib;
  switch (outcome.end) {
    case ChildEnd::TimedOut: row.outcome = "timeout"; break;
    case ChildEnd::Crashed: row.outcome = "crash"; break;
    case ChildEnd::Unreadable: row.outcome = "error"; break;
    case ChildEnd::Answered: break;
  }
  // Returning here leaves the counters and the expected column empty, so a stopped child is not
  // reported as different from its expected file.
  if (outcome.end != ChildEnd::Answered) {
    row.reason = outcome.reason;
    return described;
  }
  const SolverAnswer& answer = outcome.answer;
  described.counters = answer.counters;
  row.nodes = answer.counters.nodes;
  // The fleet solver delivers its total as push expansions with idle at 0, so the sum holds for
  // both solvers.
  row.expansions = answer.counters.push_expansions + answer.counters.idle_expansions;
  if (answer.failed) {
    row.outcome = "bad input";
    row.reason = without_line_feed(answer.printed);
  } else {
    measure_answer(answer, row);
  }
  row.lower_bound = answer.lower_bound;
  // Compares all bytes, the final line feed included. A failed answer is compared too, so an
  // expected file can hold a diagnostic.
  if (expected_bytes) row.expected = *expected_bytes == answer.printed ? "equal" : "different";
  return described;
}

std::string table_header() {
  // The widths must stay the same as in table_row, or the headings drift away from their columns.
  char line[256];
  std::snprintf(line, sizeof line, "%-44s %6s %-9s %9s %9s %6s %11s %9s %10s %7s %8s %7s %-9s %s\n", "instance",
                "robots", "outcome", "wall_s", "peak_MiB", "hl", "push_exp", "idle_exp", "swept", "soc", "makespan",
                "lb", "expected", "reason");
  return line;
}

std::string table_row(const InstanceRow& described) {
  const StatsRow& row = described.stats;
  const auto counter = [&](uint64_t SolverCounters::*field) {
    return described.counters ? std::optional<uint64_t>((*described.counters).*field) : std::nullopt;
  };
  // snprintf cuts the line at 511 characters. The reason can be long, so it is added to the string
  // afterwards.
  char line[512];
  std::snprintf(
      line, sizeof line, "%-44s %6s %-9s %9.3f %9.1f %6s %11s %9s %10s %7s %8s %7s %-9s", row.instance.c_str(),
      number(row.robots).c_str(), row.outcome.c_str(), row.wall_seconds, row.peak_memory_mib.value_or(0),
      number(counter(&SolverCounters::nodes)).c_str(), number(counter(&SolverCounters::push_expansions)).c_str(),
      number(counter(&SolverCounters::idle_expansions)).c_str(), number(counter(&SolverCounters::swept_states)).c_str(),
      number(figure(row, &PlanFigures::sum_of_costs)).c_str(), number(figure(row, &PlanFigures::makespan)).c_str(),
      number(row.lower_bound).c_str(), row.expected.empty() ? "-" : row.expected.c_str());
  std::string text = line;
  // Without a reason the line ends in the padding of the expected column, such as "-" and eight
  // spaces, which the loop below removes.
  if (!row.reason.empty()) text += cat(" ", row.reason);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}
