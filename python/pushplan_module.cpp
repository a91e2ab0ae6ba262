// The Python module pushplan: plan(problem, solver, time_limit, budget, seed)
// and check(problem, plan) over the public C++ interface. Documents come as
// dicts of the JSON shape or as JSON text; answers go back as dicts and lists
// like the output document. The interpreter's lock is released while the
// library reads, plans and checks.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "pushplan/pushplan.h"

namespace py = pybind11;

namespace {

// JSON text as it is; anything else goes through json.dumps, so that a dict
// is read by the same reader, with the same diagnostics, as a document.
std::string document_text(const py::handle& value) {
  // A str is taken to hold JSON already, so it never passes through json.dumps, which would quote
  // it into a JSON string.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Bytes are copied without decoding, so text that is not UTF-8 reaches the library's reader
  // unchanged.
  if (py::isinstance<py::bytes>(value)) return value.cast<std::string>();
  // A value json.dumps cannot serialize, such as a set, raises Python's own TypeError here, not
  // the ValueError of or_raise.
  return py::module_::import("json").attr("dumps")(value).cast<std::string>();
}

// An answer or a plan document: only its `results` member is the plan.
std::string plan_text(const py::handle& value) {
  // The dict that plan() returns also carries reason, explanation and statistics. Copying results
  // alone into a fresh dict keeps those out of the text and leaves the caller's dict as it was. A
  // dict without results, like JSON text, goes on whole for read_plan to judge.
  if (py::isinstance<py::dict>(value)) {
    const py::dict document = py::reinterpret_borrow<py::dict>(value);
    if (document.contains("results")) {
      py::dict plan;
      plan["results"] = document["results"];
      return document_text(plan);
    }
  }
  return document_text(value);
}

// Turns the library's Error into a Python ValueError carrying its description; otherwise the value
// is moved out, so the variant must not be used afterwards.
template <class Value>
Value or_raise(std::variant<Value, pushplan::Error>&& outcome) {
  if (auto* error = std::get_if<pushplan::Error>(&outcome)) throw py::value_error(error->description);
  return std::move(std::get<Value>(outcome));
}

// The match is exact and case-sensitive: "Exact" raises ValueError just as an unknown word does.
pushplan::Solver solver_named(const std::string& name) {
  if (name == "exact") return pushplan::Solver::Exact;
  if (name == "fleet") return pushplan::Solver::Fleet;
  throw py::value_error("unknown solver \"" + name + "\": the solvers are \"exact\" and \"fleet\"");
}

// A list, not a tuple, so that the result compares equal to what json.loads gives for the same
// document.
py::list cell_list(pushplan::Cell cell) {
  py::list pair;
  pair.append(cell.row);
  pair.append(cell.column);
  return pair;
}

// {"0": [[[r, c], [pr, pc]], ...], ...} in ascending robot number, or None.
py::object results_value(const std::optional<std::vector<pushplan::RobotPath>>& plan) {
  if (!plan) return py::none();
  py::dict results;
  // Keys are inserted by number, and a dict keeps insertion order, so "10" follows "9" although it
  // sorts before it as text.
  for (size_t robot = 0; robot < plan->size(); ++robot) {
    py::list steps;
    for (const pushplan::Step& step : (*plan)[robot]) {
      py::list pair;
      pair.append(cell_list(step.robot));
      pair.append(cell_list(step.package));
      steps.append(std::move(pair));
    }
    results[py::str(std::to_string(robot))] = std::move(steps);
  }
  return results;
}

py::dict statistics_value(const pushplan::Statistics& figures) {
  py::dict statistics;
  statistics["nodes_examined"] = figures.nodes_examined;
  // Both branches are wrapped in py::object because the conditional operator needs one common
  // type. None means that some robot has no path even alone, which a 0 would hide.
  statistics["lone_path_lengths"] =
      figures.lone_path_lengths ? py::object(py::int_(*figures.lone_path_lengths)) : py::object(py::none());
  statistics["planner_calls"] = figures.planner_calls;
  statistics["layered_answers"] = figures.layered_answers;
  statistics["push_expansions"] = figures.push_expansions;
  statistics["idle_expansions"] = figures.idle_expansions;
  statistics["swept_states"] = figures.swept_states;
  statistics["seconds"] = figures.seconds;
  return statistics;
}

py::object reason_value(pushplan::NoPlanReason reason) {
  if (reason == pushplan::NoPlanReason::None) return py::none();
  return py::str(pushplan::reason_name(reason));
}

// Everything that touches Python objects happens before or after the unlocked block: the problem
// becomes a std::string first, and the answer becomes a dict last.
py::dict plan(const py::handle& problem, const std::string& solver, std::optional<double> time_limit, uint64_t budget,
              uint64_t seed) {
  const std::string text = document_text(problem);
  // The members are filled by position, in the order of SolveOptions: budget comes before
  // time_limit, unlike in this function's parameters. The rest keep their defaults, so no progress
  // callback runs while the lock is released.
  const pushplan::SolveOptions options{solver_named(solver), budget, time_limit, seed};
  std::variant<pushplan::Answer, pushplan::Error> outcome;
  {
    // The destructor takes the lock back at the closing brace, also when an exception leaves the
    // block. Nothing inside may create, read or release a Python object.
    py::gil_scoped_release unlocked;
    auto read = pushplan::read_problem(text);
    if (auto* error = std::get_if<pushplan::Error>(&read)) outcome = *error;
    else outcome = pushplan::solve(std::get<pushplan::Problem>(read), options);
  }
  // Raises only now, with the lock held again.
  const pushplan::Answer answer = or_raise(std::move(outcome));
  py::dict value;
  value["results"] = results_value(answer.plan);
  value["reason"] = reason_value(answer.reason);
  value["explanation"] = answer.explanation;
  value["statistics"] = statistics_value(answer.statistics);
  return value;
}

const char* verdict_name(pushplan::VerdictKind kind) {
  switch (kind) {
    case pushplan::VerdictKind::Valid: return "valid";
    case pushplan::VerdictKind::Invalid: return "invalid";
    case pushplan::VerdictKind::NoPlan: return "no plan";
  }
  // Reached only by a value outside the enumerators; having no default case lets a compiler warn
  // when a new kind is not handled above.
  return "";
}

py::dict check(const py::handle& problem, const py::handle& plan_document) {
  const std::string problem_json = document_text(problem);
  const std::string plan_json = plan_text(plan_document);
  std::variant<pushplan::Verdict, pushplan::Error> outcome;
  {
    py::gil_scoped_release unlocked;
    auto read = pushplan::read_problem(problem_json);
    auto plan_read = pushplan::read_plan(plan_json);
    // Both documents have been read by now, and the problem's error wins: if both are malformed,
    // the caller hears about the problem first.
    if (auto* error = std::get_if<pushplan::Error>(&read)) outcome = *error;
    else if (auto* plan_error = std::get_if<pushplan::Error>(&plan_read)) outcome = *plan_error;
    else
      outcome =
          pushplan::check_document(std::get<pushplan::Problem>(read), std::get<pushplan::PlanDocument>(plan_read));
  }
  const pushplan::Verdict verdict = or_raise(std::move(outcome));
  py::dict value;
  value["verdict"] = verdict_name(verdict.kind);
  value["line"] = verdict.line;
  // summary and violation are present in every returned dict and stay None unless the verdict
  // fills them, so callers can index them without testing for the key.
  value["summary"] = py::none();
  if (verdict.summary) {
    py::dict summary;
    summary["robots"] = verdict.summary->robots;
    summary["sum_of_costs"] = verdict.summary->sum_of_costs;
    summary["makespan"] = verdict.summary->makespan;
    value["summary"] = summary;
  }
  value["violation"] = py::none();
  if (verdict.violation) {
    py::dict violation;
    violation["sentence"] = verdict.violation->sentence;
    // A plan whose entries do not match the robots breaks no rule at a particular step, so step is
    // None there; 0 would name the first time step.
    violation["step"] =
        verdict.violation->step ? py::object(py::int_(*verdict.violation->step)) : py::object(py::none());
    py::list cells;
    for (const pushplan::Cell& cell : verdict.violation->cells) cells.append(cell_list(cell));
    violation["cells"] = cells;
    // The stl.h include converts this vector of numbers to a list; Cell has no such conversion,
    // hence the loop through cell_list above.
    violation["robots"] = verdict.violation->robots;
    value["violation"] = violation;
  }
  return value;
}

}  // namespace

// The name given here must equal the name of the built extension module, because import looks up
// an init function derived from it.
PYBIND11_MODULE(pushplan, module) {
  module.doc() = "Plans robots pushing packages on grid maps, and checks plans.";
  // These defaults repeat those of SolveOptions and do not follow them: a change to the budget of
  // 5000 there must be made here too. None for time_limit arrives as an empty optional, meaning no
  // limit.
  module.def("plan", &plan, py::arg("problem"), py::arg("solver") = "exact", py::arg("time_limit") = py::none(),
             py::arg("budget") = 5000, py::arg("seed") = 0,
             "Plans a problem (a dict of the JSON document's shape, or its JSON text). Returns a dict: results "
             "(robot number strings to [[r, c], [pr, pc]] steps, or None), reason (None, 'budget spent', 'time "
             "limit' or 'proven impossible'), explanation and statistics. Raises ValueError for a problem the "
             "planner refuses, with its description.");
  module.def("check", &check, py::arg("problem"), py::arg("plan"),
             "Checks a plan document (a dict with results, such as plan()'s answer, or JSON text) against its "
             "problem as pushplan-check does. Returns a dict: verdict ('valid', 'invalid', 'no plan'), line, "
             "summary and violation (sentence, step, cells, robots).");
}
