/*
 * Loads a problem in a fixed order, since each step feeds the next: the JSON gives the file names
 * and the team size, the map gives the bounds, and the starts and tasks are then checked against
 * those bounds. The helpers report failure as an empty optional or as text without a file name;
 * the reader puts the path in front and stops at the first failure. No state outlives a call: the
 * half-filled problem is a local of the reader and is dropped on failure.
 */
#include "documents/competition.h"

#include "documents/map_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Binary mode keeps the bytes as stored, so a '\r' before a line end is still there for the line
// splitters to drop. An empty file gives an empty string, not none, so it is reported by what it
// lacks and not as unreadable.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// The slash is kept so that a file name can be appended directly: "a/b/p.json" gives "a/b/". A
// path without a slash gives an empty folder, and the names then resolve from the working
// directory.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The value of a top-level member of the problem's object, as its raw text: a
// string without its quotes, or a number; nested objects are skipped. The
// problem file is small and flat, so a scan for the quoted name does.
std::optional<std::string> member(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\"";
  size_t at = json.find(key);
  if (at == std::string::npos) return std::nullopt;
  // The search starts behind the closing quote of the name, so a colon inside the name itself
  // cannot be taken for the separator.
  at = json.find(':', at + key.size());
  if (at == std::string::npos) return std::nullopt;
  ++at;
  while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
  if (at >= json.size()) return std::nullopt;
  if (json[at] == '"') {
    const size_t end = json.find('"', at + 1);
    if (end == std::string::npos) return std::nullopt;
    return json.substr(at + 1, end - at - 1);
  }
  // An unquoted value ends at a comma, a closing brace or a blank: `"teamSize": 50,` yields "50".
  // Whether that text is a number is left to the caller.
  size_t end = at;
  while (end < json.size() && json[end] != ',' && json[end] != '}' &&
         !std::isspace(static_cast<unsigned char>(json[end])))
    ++end;
  return json.substr(at, end - at);
}

// The whole text must be one decimal number: from_chars takes no leading blank or plus sign,
// stopping early ("12x") fails the end check, and a value beyond 64 bits comes back as an error.
std::optional<int64_t> whole(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The lines of a file without a leading '#' comment line, blank lines left out.
std::vector<std::string> data_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the very first line can be a comment. A later line starting with '#' is kept as data
    // and then fails as a number.
    if (first && !line.empty() && line[0] == '#') {
      first = false;
      continue;
    }
    first = false;
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Splits at commas and trims each piece, so "12, 7" gives 12 and 7. The message names neither file
// nor line; the callers add both.
std::variant<std::vector<int32_t>, std::string> cell_list(const std::string& line, const CompetitionMap& map) {
  std::vector<int32_t> cells;
  size_t at = 0;
  // The bound includes line.size() so that a trailing comma is refused: after "5," `at` is 2, the
  // size, and one more pass finds an empty piece, which is no number. After "5,7" `at` is 4, past
  // the size of 3, and the loop ends.
  while (at <= line.size()) {
    size_t end = line.find(',', at);
    if (end == std::string::npos) end = line.size();
    std::string_view piece(line.data() + at, end - at);
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
    const auto value = whole(piece);
    if (!value) return "'" + line + "' is not a list of cell numbers";
    // The product is taken in 64 bits, and this check must come before the cast below, which would
    // otherwise cut a large number down to some other cell.
    if (*value < 0 || *value >= int64_t{map.height} * map.width)
      return "cell " + std::to_string(*value) + " lies off the map";
    cells.push_back(static_cast<int32_t>(*value));
    at = end + 1;
  }
  return cells;
}

// The count line, then that many lines of cell lists.
std::variant<std::vector<std::vector<int32_t>>, std::string> cell_lists(const std::string& text,
                                                                        const CompetitionMap& map) {
  const std::vector<std::string> lines = data_lines(text);
  if (lines.empty()) return std::string("it is empty");
  const auto count = whole(lines[0]);
  if (!count || *count < 0) return "its count '" + lines[0] + "' is not a whole number";
  // A count of 3 needs 4 lines, its own included. Lines beyond the announced ones are ignored.
  if (static_cast<size_t>(*count) + 1 > lines.size())
    return "it announces " + lines[0] + " lines but holds " + std::to_string(lines.size() - 1);
  std::vector<std::vector<int32_t>> lists;
  for (int64_t i = 1; i <= *count; ++i) {
    auto cells = cell_list(lines[static_cast<size_t>(i)], map);
    if (auto* why = std::get_if<std::string>(&cells)) return "line " + std::to_string(i + 1) + ": " + *why;
    lists.push_back(std::move(std::get<std::vector<int32_t>>(cells)));
  }
  return lists;
}

}  // namespace

std::variant<CompetitionMap, std::string> parse_competition_map(const std::string& text, const std::string& name) {
  auto map = read_benchmark_map(text, MapLetters::Competition);
  if (auto* why = std::get_if<BenchmarkFileError>(&map)) return render_benchmark_error(name, *why);
  // Far above the competition's largest maps (3.4 million cells), so that the runner's tables a cell fit.
  const auto& read = std::get<CellMap>(map);
  // The limit is 67,108,864 cells, tighter than the map reader's own, and keeps every cell index
  // within int32_t.
  if (int64_t{read.height} * read.width > (int64_t{1} << 26)) return name + ": the map has too many cells";
  // Moves out of `map`, since `read` is const and would force a copy of the whole cell table.
  return std::move(std::get<CellMap>(map));
}

std::variant<CompetitionProblem, std::string> read_competition_problem(const std::string& path) {
  const auto json = read_file(path);
  if (!json) return "cannot read " + path;
  const std::string folder = folder_of(path);
  const auto map_file = member(*json, "mapFile");
  const auto agent_file = member(*json, "agentFile");
  const auto task_file = member(*json, "taskFile");
  const auto team = member(*json, "teamSize");
  // numTasksReveal is not among the required members; without it the ratio keeps its default of
  // 1.0.
  if (!map_file || !agent_file || !task_file || !team)
    return path + " lacks one of mapFile, agentFile, taskFile and teamSize";
  CompetitionProblem problem;
  const auto team_size = whole(*team);
  if (!team_size || *team_size < 1) return path + ": teamSize '" + *team + "' is not a whole number above 0";
  if (const auto reveal = member(*json, "numTasksReveal")) {
    char* end = nullptr;
    problem.reveal_ratio = std::strtod(reveal->c_str(), &end);
    // The end check refuses trailing text such as "1.5x". Writing !(ratio > 0) instead of ratio <=
    // 0 also refuses NaN, and isfinite refuses infinity, which would have no meaningful floor
    // below.
    if (end != reveal->c_str() + reveal->size() || !(problem.reveal_ratio > 0) || !std::isfinite(problem.reveal_ratio))
      return path + ": numTasksReveal '" + *reveal + "' is not a number above 0";
  }
  // The small addend makes up for rounding: 0.29 * 100 comes out just under 29 in binary and would
  // otherwise floor to 28. A ratio of 0.01 with 10 robots floors to 0 and is raised to 1.
  problem.revealed_at_once =
      static_cast<size_t>(std::max(1.0, std::floor(problem.reveal_ratio * static_cast<double>(*team_size) + 1e-9)));

  const auto map_text = read_file(folder + *map_file);
  if (!map_text) return "cannot read the map " + folder + *map_file;
  auto map = parse_competition_map(*map_text, folder + *map_file);
  if (auto* why = std::get_if<std::string>(&map)) return *why;
  // The map must be in place before the agents and tasks are read, because cell_lists checks their
  // cells against its height and width.
  problem.map = std::move(std::get<CompetitionMap>(map));

  const auto agents_text = read_file(folder + *agent_file);
  if (!agents_text) return "cannot read the agents " + folder + *agent_file;
  auto agents = cell_lists(*agents_text, problem.map);
  if (auto* why = std::get_if<std::string>(&agents)) return folder + *agent_file + ": " + *why;
  // Every line is checked, also those beyond the team size, but only the first teamSize starts are
  // kept.
  for (const auto& line : std::get<std::vector<std::vector<int32_t>>>(agents)) {
    if (line.size() != 1) return folder + *agent_file + ": a start is one cell";
    if (problem.starts.size() < static_cast<size_t>(*team_size)) problem.starts.push_back(line[0]);
  }
  if (problem.starts.size() < static_cast<size_t>(*team_size))
    return folder + *agent_file + " holds fewer starts than the team's " + *team;

  const auto tasks_text = read_file(folder + *task_file);
  if (!tasks_text) return "cannot read the tasks " + folder + *task_file;
  auto tasks = cell_lists(*tasks_text, problem.map);
  if (auto* why = std::get_if<std::string>(&tasks)) return folder + *task_file + ": " + *why;
  problem.tasks = std::move(std::get<std::vector<std::vector<int32_t>>>(tasks));
  return problem;
}
