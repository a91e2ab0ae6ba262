// Small lifelong problems for the tests, written in the competition's file
// formats into a fresh folder: a map in rows of '.' and '@', start cells and
// tasks as (row, column) pairs, and the share of tasks revealed at a time.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "documents/competition.h"

namespace lifelong_test {

using RowColumn = std::pair<int, int>;

struct SmallProblem {
  std::vector<std::string> rows;
  std::vector<RowColumn> starts;
  std::vector<std::vector<RowColumn>> tasks;
  double reveal = 1.0;
};

// A map from rows of '.' and '@' ('@' blocked), as the competition's map
// files write it.
inline CompetitionMap map_of(const std::vector<std::string>& rows) {
  CompetitionMap map;
  map.height = static_cast<int32_t>(rows.size());
  map.width = static_cast<int32_t>(rows[0].size());
  for (const std::string& row : rows)
    for (const char c : row) map.free.push_back(c == '@' ? 0 : 1);
  return map;
}

inline std::string write_problem(const SmallProblem& problem, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pushplan-lifelong-" + name);
  std::filesystem::create_directories(folder);
  const int width = static_cast<int>(problem.rows.front().size());
  const auto index = [&](RowColumn cell) { return std::to_string(cell.first * width + cell.second); };
  {
    std::ofstream map(folder / "small.map");
    map << "type octile\nheight " << problem.rows.size() << "\nwidth " << width << "\nmap\n";
    for (const std::string& row : problem.rows) map << row << "\n";
  }
  {
    std::ofstream agents(folder / "small.agents");
    agents << "# test\n" << problem.starts.size() << "\n";
    for (const RowColumn& start : problem.starts) agents << index(start) << "\n";
  }
  {
    std::ofstream tasks(folder / "small.tasks");
    tasks << "# test\n" << problem.tasks.size() << "\n";
    for (const auto& task : problem.tasks) {
      for (size_t i = 0; i < task.size(); ++i) tasks << (i ? "," : "") << index(task[i]);
      tasks << "\n";
    }
  }
  const std::filesystem::path json = folder / "small.json";
  std::ofstream out(json);
  out << "{\n  \"mapFile\": \"small.map\",\n  \"agentFile\": \"small.agents\",\n  \"teamSize\": "
      << problem.starts.size() << ",\n  \"taskFile\": \"small.tasks\",\n  \"numTasksReveal\": " << problem.reveal
      << ",\n  \"delayConfig\": {\"seed\": 0}\n}\n";
  return json.string();
}

inline CompetitionProblem load(const SmallProblem& problem, const std::string& name) {
  auto read = read_competition_problem(write_problem(problem, name));
  return std::get<CompetitionProblem>(read);
}

}  // namespace lifelong_test
