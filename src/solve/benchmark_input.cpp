/*
 * Turns a map file and a scenario file into the text of one problem document, the map first
 * because the scenario's rows are resolved against it. The first step to fail ends the work with a
 * refusal. The instance name is built separately, from the options and a robot count.
 */
#include "solve/benchmark_input.h"

#include "checker/stats_row.h"
#include "scenario/benchmark_problem.h"
#include "toolkit/tool_files.h"

std::variant<BenchmarkInput, BenchmarkInputRefusal> benchmark_input(const SolveCommand& options) {
  auto map_text = read_text_file(*options.map_path);
  // With the flag set, read_input prints the reason and the run ends without a statistics row.
  if (auto* why = std::get_if<FileProblem>(&map_text)) return BenchmarkInputRefusal{why->reason, true};
  auto map = read_benchmark_map(std::get<std::string>(map_text), options.map_letters);
  if (auto* bad = std::get_if<BenchmarkFileError>(&map))
    return BenchmarkInputRefusal{render_benchmark_error(*options.map_path, *bad)};
  auto scenario_text = read_text_file(*options.scenario_path);
  if (auto* why = std::get_if<FileProblem>(&scenario_text)) return BenchmarkInputRefusal{why->reason, true};
  auto robots = scenario_robots(std::get<CellMap>(map), std::get<std::string>(scenario_text), *options.scenario_path,
                                options.agents);
  if (auto* refusal = std::get_if<std::string>(&robots)) return BenchmarkInputRefusal{*refusal};
  ScenarioRobots& made = std::get<ScenarioRobots>(robots);
  return BenchmarkInput{benchmark_problem_document(std::get<CellMap>(map), made.tasks), std::move(made.skipped)};
}

std::string run_instance_name(const SolveCommand& options, uint64_t robots) {
  if (!options.scenario_path) return instance_name(options.input_path.value_or("-"));
  const std::string& path = *options.scenario_path;
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // With --agents 20 the name ends in :20 even for a refused run, whose row has no robot count.
  if (options.agents) robots = *options.agents;
  if (robots != 0) {
    name += ':';
    name += std::to_string(robots);
  }
  return name;
}
