// Reading a grid map file (`type octile`, `height H`, `width W`, `map`, then
// H rows of W characters), as the benchmark sets and the lifelong competition
// write them, into the map the planners use, or the line and column of the
// first thing that cannot be read. The letters that block are chosen by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/cell.h"

// Which characters of a map block. The benchmark sets': `@` `O` `T` `W`, with
// `.` `G` `S` free. The lifelong competition's: `@` and `T`, every other
// printable character free (its warehouse maps mark cells `E` and `S`). Both
// kinds of file open with the same header, so the letters are chosen by the
// programs' --map-letters, never guessed; the benchmark sets' are the default.
enum class MapLetters { Benchmark, Competition };

// --map-letters NAME: "benchmark" or "competition"; none for any other name.
std::optional<MapLetters> map_letters_named(std::string_view name);

struct BenchmarkFileError {
  uint64_t line = 0;
  uint64_t column = 0;  // 0 when the whole line is wrong
  std::string message;
};

std::variant<CellMap, BenchmarkFileError> read_benchmark_map(std::string_view text, MapLetters letters);

// "NAME:LINE: MESSAGE" or "NAME:LINE:COLUMN: MESSAGE"
std::string render_benchmark_error(const std::string& name, const BenchmarkFileError& error);
