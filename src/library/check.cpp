/*
 * Checks a plan against its problem and gives a verdict, or an error when the problem itself is
 * refused. Both public forms of a plan become result entries and meet in check_entries, which
 * converts the problem and hands both to the checker. A missing plan travels there as a null
 * pointer, so it stays apart from an empty plan, which is checked like any other.
 */
#include "pushplan/check.h"
#include "checker/plan_check.h"
#include "library/conversion.h"

namespace pushplan {

namespace {

// The verdict line and summary come from the checker pushplan-check prints;
// the violation's data is looked up only once the plan is known to break a rule.
Verdict verdict_of(const ::Problem& problem, const std::vector<ResultEntry>& entries) {
  Verdict verdict;
  auto checked = ::check_plan(problem, entries);
  if (auto* summary = std::get_if<::PlanSummary>(&checked)) {
    verdict.kind = VerdictKind::Valid;
    verdict.line = "valid: " + render_summary(*summary);
    verdict.summary = PlanSummary{summary->robots, summary->sum_of_costs, summary->makespan};
    return verdict;
  }
  verdict.kind = VerdictKind::Invalid;
  verdict.line = "invalid: " + std::get<std::string>(checked);
  Violation violation{.sentence = std::get<std::string>(checked), .step = std::nullopt, .cells = {}, .robots = {}};
  auto matched = plans_by_robot(problem.tasks.size(), entries);
  // Entries that cannot be matched to the robots give no paths to search, so the violation then
  // keeps its sentence alone, with no step, cells or robots.
  if (auto* plans = std::get_if<std::vector<RobotPlan>>(&matched))
    if (auto found = find_violation(problem, *plans)) {
      violation.step = found->step;
      for (const ::Cell& cell : found->cells) violation.cells.push_back({cell.row, cell.column});
      violation.robots = found->robots;
    }
  verdict.violation = std::move(violation);
  return verdict;
}

std::variant<Verdict, Error> check_entries(const Problem& problem, const std::vector<ResultEntry>* entries) {
  auto planning = planning_problem(problem);
  // The problem is judged before the plan is looked at, so a refused problem is an error even when
  // there is no plan.
  if (auto* why = std::get_if<Error>(&planning)) return *why;
  if (entries == nullptr) return Verdict{VerdictKind::NoPlan, "no plan (results is null)", std::nullopt, std::nullopt};
  PlanningProblem& prepared = std::get<PlanningProblem>(planning);
  ::Problem checked;
  checked.tasks = std::move(prepared.tasks);
  checked.map = std::move(prepared.map);
  return verdict_of(checked, *entries);
}

}  // namespace

std::variant<Verdict, Error> check_document(const Problem& problem, const PlanDocument& plan) {
  if (!plan.results) return check_entries(problem, nullptr);
  const std::vector<ResultEntry> entries = result_entries(*plan.results);
  return check_entries(problem, &entries);
}

std::variant<Verdict, Error> check_plan(const Problem& problem, const std::optional<std::vector<RobotPath>>& plan) {
  if (!plan) return check_entries(problem, nullptr);
  const std::vector<ResultEntry> entries = result_entries(*plan);
  return check_entries(problem, &entries);
}

}  // namespace pushplan
