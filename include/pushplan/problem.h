// The problem other programs hand to pushplan: the grid, either as the rows of
// cell strings of the JSON document ("#" is blocked) or as a bitmap of blocked
// cells, and one task per robot (robot i is tasks[i]). read_problem reads the
// JSON document and refuses it with the same description as the executable;
// write_problem writes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pushplan {

struct Cell {
  int32_t row = 0;
  int32_t column = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Task {
  Cell robot;
  std::optional<Cell> package;  // none: the robot only keeps out of the others' way
  Cell goal;                    // where the package must end; unused without a package
};

// Row r, column c is rows[r][c]; the width is that of row 0, and no row may be shorter.
using GridRows = std::vector<std::vector<std::string>>;

// blocked[r * width + c] != 0 marks a blocked cell; it holds height * width flags.
struct BlockedBitmap {
  int32_t height = 0;
  int32_t width = 0;
  std::vector<uint8_t> blocked;
};

struct Problem {
  std::variant<GridRows, BlockedBitmap> grid;
  std::vector<Task> tasks;
};

// Why a document, a problem or the options were refused: the executable's
// diagnostic is "pushplan: " followed by this description.
struct Error {
  std::string description;
};

// The grid comes back as rows, as the document holds them. Without tasks the
// grid is not checked, since nothing is planned on it.
std::variant<Problem, Error> read_problem(std::string_view json);

// The problem's JSON document, compact and without a line feed: rows as they
// are held, a bitmap as "#" for a blocked cell and "." for a free one, and
// "package" only for a task that has one.
std::string write_problem(const Problem& problem);

}  // namespace pushplan
