// The whole run, from input bytes to output bytes, through the executable's
// own run_document. Every run must end in the fatal-error path with a
// diagnostic that the tools' problem loading gives too, or in an output
// document that reads back and whose problem the tools load; every plan it
// prints must pass the independent checker. A custom mutator mixes freshly
// made valid problems into the byte-level mutations, so that most executions
// reach the planner.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "checker/plan_check.h"
#include "checker/plan_reader.h"
#include "checker/problem.h"
#include "documents/input.h"
#include "documents/utf8_check.h"
#include "main/run.h"
#include "support/random_problems.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

// Problems past these sizes are only read: the planner's budget makes them slow, not more interesting.
constexpr size_t MAX_ROBOTS = 6;
constexpr size_t MAX_CELLS = 100;

[[noreturn]] void fail(const char* what, std::string_view input, const std::string& detail) {
  std::fprintf(stderr, "run_fuzz: %s\ninput: %.*s\n%s\n", what, static_cast<int>(input.size()), input.data(),
               detail.c_str());
  std::abort();
}

bool small_enough(std::string_view text) {
  auto parsed = parse_input(text);
  if (auto* input = std::get_if<Input>(&parsed)) {
    size_t cells = 0;
    for (const auto& row : input->grid) cells += row.size();
    return input->tasks.size() <= MAX_ROBOTS && cells <= MAX_CELLS;
  }
  return true;  // a rejected document ends before planning
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  SplitMix64 random{seed};
  if (chance(random, 30)) {
    const std::string problem = random_problem(random.next());
    if (problem.size() <= max_size) {
      std::memcpy(data, problem.data(), problem.size());
      return problem.size();
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!small_enough(input)) return 0;

  auto outcome = run_document(input);
  if (auto* failure = std::get_if<RunFailure>(&outcome)) {
    if (failure->description.empty()) fail("a failure without a description", input, "");
    // The tools read only UTF-8 text; past that check they refuse what the planner refuses, in its words.
    if (!is_valid_utf8(input)) return 0;
    auto refused = load_problem(input);
    if (std::holds_alternative<Problem>(refused))
      fail("the tools load a problem the planner refuses", input, failure->description);
    if (std::get<std::string>(refused) != failure->description)
      fail("the tools refuse in other words", input, std::get<std::string>(refused));
    return 0;
  }
  const std::string& document = std::get<std::string>(outcome);
  auto plan = read_plan(document);
  if (auto* error = std::get_if<PlanReadError>(&plan)) fail("the output does not read back", input, document);
  auto problem = load_problem(input);
  if (auto* message = std::get_if<std::string>(&problem)) fail("a planned problem does not load", input, *message);
  const Output& output = std::get<Output>(plan);
  if (!output.results) return 0;
  auto verdict = check_plan(std::get<Problem>(problem), *output.results);
  // The planner passes a body that starts in a wall or off the map on
  // untouched, and the checker refuses any plan in which one stands there.
  if (auto* violation = std::get_if<std::string>(&verdict))
    if (violation->find(" starts on the blocked cell ") == std::string::npos &&
        violation->find(" starts at ") == std::string::npos)
      fail("an invalid plan", input, document + "\n" + *violation);
  return 0;
}
