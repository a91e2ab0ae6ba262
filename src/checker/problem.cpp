#include "checker/problem.h"

#include "documents/input.h"
#include "documents/task_preparation.h"

std::variant<Problem, std::string> load_problem(std::string_view text) {
  auto parsed = parse_input(text);
  if (auto* error = std::get_if<ParseError>(&parsed)) return render_parse_error(*error);
  Input& input = std::get<Input>(parsed);

  auto prepared = prepare_tasks(std::move(input.tasks));
  if (auto* why = std::get_if<std::string>(&prepared)) return *why;
  Problem problem;
  problem.tasks = std::move(std::get<TaskList>(prepared));
  // The planner never looks at the grid of a problem without tasks, so neither
  // does loading refuse it; its map is drawn only when the grid can be mapped.
  const auto grid_problem = check_grid(input.grid);
  if (grid_problem && !problem.tasks.empty()) return *grid_problem;
  if (!grid_problem) problem.map = build_cell_map(input.grid);
  problem.grid = std::move(input.grid);
  return problem;
}
