/*
 * Converts problems, answers and plans between JSON text and the public records. Reading leaves
 * the parsing to the stages' own readers, then copies their cells and steps over and passes a
 * failure on as an error in words. A problem is written out directly, its grid first brought to
 * rows of strings whichever form it has, while an answer goes through the output document's
 * writer.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "checker/plan_reader.h"
#include "documents/output.h"
#include "documents/utf8_check.h"
#include "library/conversion.h"
#include "main/run.h"
#include "pushplan/check.h"
#include "pushplan/problem.h"
#include "pushplan/solve.h"

namespace pushplan {

namespace {

Cell cell_of(const CellPair& pair) { return {pair[0], pair[1]}; }

// The length of the UTF-8 sequence that starts with the byte from 0x80 up at
// `at`, or 0 when the bytes there are not one: the length its lead byte
// announces, checked as the reader checks whole documents.
size_t sequence_length(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // For example 0xC3 announces 2 bytes, 0xE2 3 and 0xF0 4. Bytes from 0x80 to 0xBF only continue a
  // sequence, 0xC0 and 0xC1 could start only overlong forms, and no sequence starts from 0xF5 up,
  // so all these give 0.
  const size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  // The length is compared with what is left first, as substr would quietly return fewer bytes at
  // the end of the text.
  if (length == 0 || text.size() - at < length || !is_valid_utf8(text.substr(at, length))) return 0;
  return length;
}

// A JSON string: the quote, the backslash and the control characters
// escaped, and each byte that is not part of a UTF-8 sequence written as
// U+FFFD, so that the reader always takes the document back. Only "#" is
// blocked, and a replaced string is never "#", so every cell stays as
// blocked or free as it was; valid text is kept byte for byte.
void append_string(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else if (byte < 0x80) {
      out += c;
    } else if (const size_t length = sequence_length(text, at); length == 0) {
      // One byte is replaced and the loop goes on at the next, so a three-byte sequence cut to its
      // first two bytes gives two replacement characters.
      out += "\xef\xbf\xbd";
    } else {
      out.append(text.substr(at, length));
      // The loop's own increment steps over the last byte of the sequence.
      at += length - 1;
    }
  }
  out += '"';
}

void append_cell(std::string& out, Cell cell) {
  out += '[' + std::to_string(cell.row) + ',' + std::to_string(cell.column) + ']';
}

GridRows rows_of(const BlockedBitmap& bitmap) {
  // A negative height or width counts as 0; cast to size_t as it is, it would become a huge size.
  GridRows rows(static_cast<size_t>(std::max(bitmap.height, 0)));
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t column = 0; column < static_cast<size_t>(std::max(bitmap.width, 0)); ++column) {
      const size_t index = row * static_cast<size_t>(bitmap.width) + column;
      // A bitmap with fewer than height * width flags reads as free past its end.
      rows[row].push_back(index < bitmap.blocked.size() && bitmap.blocked[index] != 0 ? "#" : ".");
    }
  return rows;
}

}  // namespace

std::variant<Problem, Error> read_problem(std::string_view json) {
  auto read = ::read_document(json);
  if (auto* failure = std::get_if<RunFailure>(&read)) return Error{std::move(failure->description)};
  ReadDocument& document = std::get<ReadDocument>(read);

  Problem problem;
  problem.tasks.reserve(document.tasks.size());
  for (const ::Task& task : document.tasks) {
    Task entry{.robot = {task.start.row, task.start.column},
               .package = std::nullopt,
               .goal = {task.goal.row, task.goal.column}};
    if (task.package) entry.package = Cell{task.package->row, task.package->column};
    problem.tasks.push_back(entry);
  }
  problem.grid = std::move(document.grid);
  return problem;
}

std::string write_problem(const Problem& problem) {
  const GridRows rows = std::holds_alternative<GridRows>(problem.grid) ? std::get<GridRows>(problem.grid)
                                                                       : rows_of(std::get<BlockedBitmap>(problem.grid));
  std::string out = "{\"grid\":[";
  for (size_t row = 0; row < rows.size(); ++row) {
    out += row == 0 ? "[" : ",[";
    for (size_t column = 0; column < rows[row].size(); ++column) {
      if (column > 0) out += ',';
      append_string(out, rows[row][column]);
    }
    out += ']';
  }
  out += "],\"tasks\":[";
  for (size_t index = 0; index < problem.tasks.size(); ++index) {
    const Task& task = problem.tasks[index];
    out += index == 0 ? "{\"robot\":" : ",{\"robot\":";
    append_cell(out, task.robot);
    // A robot without a package gets no "package" key at all, rather than a null.
    if (task.package) {
      out += ",\"package\":";
      append_cell(out, *task.package);
    }
    out += ",\"goal\":";
    append_cell(out, task.goal);
    out += '}';
  }
  return out + "]}";
}

std::string write_answer(const Answer& answer) {
  Output output;
  // Without a plan the results stay unset, which differs from the empty results of a plan for no
  // robots.
  if (answer.plan) output.results = result_entries(*answer.plan);
  return write_output(output);
}

std::string reason_name(NoPlanReason reason) {
  // With no default case the compiler can warn of a reason that has no name here.
  switch (reason) {
    case NoPlanReason::None: return "";
    case NoPlanReason::BudgetSpent: return "budget spent";
    case NoPlanReason::TimeLimit: return "time limit";
    case NoPlanReason::ProvenImpossible: return "proven impossible";
    case NoPlanReason::MemoryLimit: return "memory limit";
    case NoPlanReason::Stopped: return "stopped";
    case NoPlanReason::SolverFault: return "solver fault";
  }
  return "";
}

std::variant<PlanDocument, Error> read_plan(std::string_view json) {
  // This comes before the parsing, so text that is not UTF-8 gets this error whatever else is
  // wrong with it.
  if (!is_valid_utf8(json)) return Error{"the plan document is not UTF-8 text"};
  auto read = ::read_plan(json);
  if (auto* error = std::get_if<PlanReadError>(&read)) return Error{render_plan_read_error(*error)};
  Output& output = std::get<Output>(read);
  PlanDocument plan;
  // Leaving the results unset is what makes check_document answer that there is no plan.
  if (!output.results) return plan;
  plan.results.emplace();
  plan.results->reserve(output.results->size());
  for (ResultEntry& entry : *output.results) {
    PlanEntry converted{.key = std::move(entry.key), .steps = {}};
    converted.steps.reserve(entry.steps.size());
    for (const StepPair& step : entry.steps) converted.steps.push_back({cell_of(step[0]), cell_of(step[1])});
    plan.results->push_back(std::move(converted));
  }
  return plan;
}

}  // namespace pushplan
