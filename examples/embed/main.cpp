// embed PROBLEM.json: plans the problem document with pushplan's library,
// prints the answer document, its explanation and the checker's verdict on it, then plans a
// problem built in code on a bitmap grid the same way.
#include <pushplan/pushplan.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int refuse(const pushplan::Error& error) {
  std::cerr << "embed: " << error.description << "\n";
  return 1;
}

// The answer document, the reason when there is no plan, the explanation and the verdict.
int report(const pushplan::Problem& problem) {
  auto solved = pushplan::solve(problem);
  if (auto* error = std::get_if<pushplan::Error>(&solved)) return refuse(*error);
  const pushplan::Answer& answer = std::get<pushplan::Answer>(solved);
  std::cout << pushplan::write_answer(answer) << "\n";
  if (!answer.plan) std::cout << "no plan (" << pushplan::reason_name(answer.reason) << "): ";
  std::cout << answer.explanation << "\n";
  auto verdict = pushplan::check_plan(problem, answer.plan);
  if (auto* error = std::get_if<pushplan::Error>(&verdict)) return refuse(*error);
  std::cout << std::get<pushplan::Verdict>(verdict).line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: embed PROBLEM.json\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  auto read = pushplan::read_problem(text.str());
  if (auto* error = std::get_if<pushplan::Error>(&read)) return refuse(*error);
  if (int status = report(std::get<pushplan::Problem>(read)); status != 0) return status;

  // A corridor of four cells with a wall above its middle: push the package two cells right.
  pushplan::Problem built;
  built.grid = pushplan::BlockedBitmap{.height = 2, .width = 4, .blocked = {0, 1, 1, 0, 0, 0, 0, 0}};
  built.tasks.push_back({.robot = {1, 0}, .package = pushplan::Cell{1, 1}, .goal = {1, 3}});
  return report(built);
}
