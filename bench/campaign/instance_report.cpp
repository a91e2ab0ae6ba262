/*
 * Turns a child's outcome into an InstanceRow and renders rows as aligned table lines or csv
 * lines. describe_instance fills what holds for every outcome first, returns early for a child
 * that gave no answer, and otherwise reads the printed document back to measure the plan. Figures
 * that were not obtained stay unset up to the rendering, where the table shows a dash and the csv
 * an empty field, so neither can be mistaken for a real 0.
 */
#include "campaign/instance_report.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "common/plan_reader.h"
#include "common/text.h"
#include "documents/input.h"

namespace {

// Text that does not parse gives no count, which also leaves the row without a lower bound.
std::optional<uint64_t> robot_count(const std::string& problem_text) {
  auto parsed = parse_input(problem_text);
  if (auto* input = std::get_if<Input>(&parsed)) return input->tasks.size();
  return std::nullopt;
}

std::string without_line_feed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Plan or null from the printed document, with the plan's sum of costs and makespan.
void measure_answer(const SolverAnswer& answer, InstanceRow& row) {
  auto read = read_plan(answer.printed);
  if (auto* why = std::get_if<PlanReadError>(&read)) {
    row.outcome = "error";
    row.reason = cat("the answer is not a plan document: ", render_plan_read_error(*why));
    return;
  }
  const Output& output = std::get<Output>(read);
  // A document that reads well but holds no results is the solver's "no plan" answer, not an
  // error.
  if (!output.results) {
    row.outcome = "null";
    row.reason = answer.null_reason;
    return;
  }
  row.outcome = "plan";
  uint64_t sum = 0, longest = 0;
  for (const ResultEntry& entry : *output.results) {
    // The first step is the start position: 5 steps cost 4. An entry without steps is caught
    // first, as size() - 1 would wrap around to a huge number.
    const uint64_t cost = entry.steps.empty() ? 0 : entry.steps.size() - 1;
    sum += cost;
    longest = std::max(longest, cost);
  }
  row.sum_of_costs = sum;
  row.makespan = longest;
}

std::string number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : "-"; }

std::string decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  // For example, a "b", c becomes "a ""b"", c".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csv_number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

InstanceRow describe_instance(const std::string& instance, const std::string& problem_text, Solver solver,
                              ChildOutcome&& outcome, const std::optional<std::string>& expected_bytes) {
  InstanceRow row;
  row.instance = instance;
  row.robots = robot_count(problem_text);
  row.solver = solver_name(solver);
  row.wall_ms = outcome.wall_ms;
  row.peak_mb = outcome.peak_mb;
  // Stays "none" for a child without an answer, even when an expected file exists.
  row.expected = "none";
  switch (outcome.end) {
    case ChildEnd::TimedOut: row.outcome = "timeout"; break;
    case ChildEnd::Crashed: row.outcome = "crash"; break;
    case ChildEnd::Unreadable: row.outcome = "error"; break;
    case ChildEnd::Answered: break;
  }
  if (outcome.end != ChildEnd::Answered) {
    row.reason = outcome.reason;
    return row;
  }
  const SolverAnswer& answer = outcome.answer;
  row.counters = answer.counters;
  if (answer.failed) {
    row.outcome = "error";
    // The diagnostic ends in a line feed, which would break the table row in two.
    row.reason = without_line_feed(answer.printed);
  } else {
    measure_answer(answer, row);
  }
  // The bound counts step 0 of every robot and the sum of costs does not, so one per robot is
  // taken off: 25 for 4 robots becomes 21. The comparison keeps the unsigned subtraction from
  // wrapping.
  if (answer.path_length_bound && row.robots && *answer.path_length_bound >= *row.robots)
    row.lower_bound = *answer.path_length_bound - *row.robots;
  // Compares every byte, the final line feed included. A failed answer is compared too, by its
  // diagnostic.
  if (expected_bytes) row.expected = *expected_bytes == answer.printed ? "equal" : "different";
  return row;
}

// The column widths are repeated in table_row; change both together.
std::string table_header() {
  char line[256];
  std::snprintf(line, sizeof line, "%-44s %6s %-7s %9s %8s %6s %11s %9s %10s %7s %8s %7s %-9s %s\n", "instance",
                "robots", "outcome", "wall_ms", "peak_MB", "hl", "push_exp", "idle_exp", "swept", "soc", "makespan",
                "lb", "expected", "reason");
  return line;
}

std::string table_row(const InstanceRow& row) {
  // Picks one counter by member pointer, so that a row without counters gives a dash in each of
  // these columns.
  const auto counter = [&](uint64_t SolverCounters::*field) {
    return row.counters ? std::optional<uint64_t>((*row.counters).*field) : std::nullopt;
  };
  // snprintf cuts a line that is too long for the buffer, and the reason is appended afterwards so
  // that its length does not matter.
  char line[512];
  std::snprintf(
      line, sizeof line, "%-44s %6s %-7s %9.1f %8.1f %6s %11s %9s %10s %7s %8s %7s %-9s", row.instance.c_str(),
      number(row.robots).c_str(), row.outcome.c_str(), row.wall_ms, row.peak_mb,
      number(counter(&SolverCounters::nodes)).c_str(), number(counter(&SolverCounters::push_expansions)).c_str(),
      number(counter(&SolverCounters::idle_expansions)).c_str(), number(counter(&SolverCounters::swept_states)).c_str(),
      number(row.sum_of_costs).c_str(), number(row.makespan).c_str(), number(row.lower_bound).c_str(),
      row.expected == "none" ? "-" : row.expected.c_str());
  std::string text = line;
  if (!row.reason.empty()) text += cat(" ", row.reason);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

// The names must stay in the order in which csv_row writes its fields.
std::string csv_header() {
  return "instance,robots,solver,outcome,reason,wall_ms,peak_mb,nodes,expansions,sum_of_costs,makespan,lower_bound,"
         "expected\n";
}

std::string csv_row(const InstanceRow& row) {
  const std::optional<uint64_t> nodes = row.counters ? std::optional<uint64_t>(row.counters->nodes) : std::nullopt;
  // The csv has one column for both kinds of expansion; swept states are not part of it.
  const std::optional<uint64_t> expansions =
      row.counters ? std::optional<uint64_t>(row.counters->push_expansions + row.counters->idle_expansions)
                   : std::nullopt;
  // outcome and expected go out unquoted because describe_instance sets them to fixed words
  // without commas or quotes.
  return cat(csv_field(row.instance), ",", csv_number(row.robots), ",", csv_field(row.solver), ",", row.outcome, ",",
             csv_field(row.reason), ",", decimal(row.wall_ms), ",", decimal(row.peak_mb), ",", csv_number(nodes), ",",
             csv_number(expansions), ",", csv_number(row.sum_of_costs), ",", csv_number(row.makespan), ",",
             csv_number(row.lower_bound), ",", row.expected, "\n");
}
