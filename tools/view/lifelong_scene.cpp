/*
 * Turns a lifelong log into the compact scene that the page plays, and packs maps and bytes into
 * text-friendly form. Building first compares the map size, the robot count and then each cell
 * with the problem, since the coding loop afterwards indexes steps and divides cells without
 * looking again. Each pair of neighbouring steps then becomes one byte per robot, with full cells
 * kept only where a byte cannot tell them. The checker's findings end up in the verdict and do not
 * stop the building.
 */
#include "view/lifelong_scene.h"

#include <optional>

namespace {

std::string cells_text(const CompetitionMap& map) {
  return std::to_string(map.height) + " x " + std::to_string(map.width);
}

// The move from one cell to the next, or none when it is not a step to a
// neighbour (a jump, or a step across the map's edge in index terms).
std::optional<uint8_t> move_between(int32_t from, int32_t to, int32_t width) {
  if (from == to) return 0;
  if (from < 0 || to < 0) return std::nullopt;
  const int32_t from_row = from / width, to_row = to / width;
  if (to == from - width) return 1;
  if (to == from + width) return 2;
  // A sideways move must stay in its row: at width 10, cell 10 to cell 9 differs by one but goes
  // from row 1 to row 0, so it is no move. Up and down need no such test, as a whole width keeps
  // the column.
  if (to == from - 1 && to_row == from_row) return 3;
  if (to == from + 1 && to_row == from_row) return 4;
  return std::nullopt;
}

uint8_t step_code(int32_t robot_from, int32_t robot_to, int32_t package_from, int32_t package_to, int32_t width) {
  const auto move = move_between(robot_from, robot_to, width);
  if (!move) return JUMPED;
  // Equal cells include -1 to -1, so a robot without a package gets the plain move code.
  if (package_from == package_to) return *move;
  const auto pushed = move_between(package_from, package_to, width);
  // A robot going right (4) that pushes its package right gets 4 + 5 = 9; if the package appears
  // instead, from -1, there is no move to match and the code is 4 + 10 = 14.
  return *move + MOVES * (pushed && *pushed == *move ? 1 : 2);
}

std::optional<LifelongEventKind> drawn_kind(const std::string& kind) {
  if (kind == "assigned") return LifelongEventKind::Assigned;
  if (kind == "appeared") return LifelongEventKind::Appeared;
  if (kind == "delivered") return LifelongEventKind::Delivered;
  if (kind == "visited") return LifelongEventKind::Visited;
  return std::nullopt;
}

// Writes 300 as 172, 2: the low seven bits are 44, plus 128 because more follows, then 300 >> 7 =
// 2. Zero still takes one byte.
void seven_bit_groups(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 128) {
    out.push_back(static_cast<uint8_t>((value & 127) | 128));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

std::optional<std::string> off_the_map(const LifelongLogDocument& log, int32_t cells) {
  const size_t row = log.robots * 2;
  for (size_t step = 0; step < log.steps.size(); ++step) {
    const std::vector<int32_t>& held = log.steps[step];
    // The length is tested before the cells are read, as the loops here and in the building index
    // by robot count.
    if (held.size() != row) {
      return "step " + std::to_string(step) + " holds " + std::to_string(held.size()) + " cells, not 2 for each of " +
             std::to_string(log.robots) + " robots";
    }
    for (size_t i = 0; i < row; ++i) {
      const bool robot = i % 2 == 0;
      // Even places hold robots, odd ones packages; only a package may be -1.
      if (held[i] < cells && (held[i] >= 0 || (!robot && held[i] == -1))) continue;
      std::string why = "at step " + std::to_string(step) + (robot ? " robot " : " the package of robot ");
      why += std::to_string(i / 2) + " is on cell " + std::to_string(held[i]) + ", off the map of " +
             std::to_string(cells) + " cells";
      return why;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<LifelongScene, std::string> build_lifelong_scene(const CompetitionProblem& problem,
                                                              const LifelongLogDocument& log) {
  if (log.height != problem.map.height || log.width != problem.map.width) {
    return "the log's map is " + std::to_string(log.height) + " x " + std::to_string(log.width) +
           ", the problem's is " + cells_text(problem.map);
  }
  if (log.robots != problem.starts.size()) {
    return "the log has " + std::to_string(log.robots) + " robots, the problem's team has " +
           std::to_string(problem.starts.size());
  }
  if (auto why = off_the_map(log, problem.map.height * problem.map.width)) return *why;

  LifelongScene scene;
  scene.map = problem.map;
  scene.robots = log.robots;
  // Step 0 is the starting layout and has no move, so 11 held steps give last_step 10 and ten
  // codes per robot.
  scene.last_step = log.steps.size() - 1;
  scene.first = log.steps[0];
  const size_t last = scene.last_step;
  scene.codes.resize(scene.robots * last);
  for (size_t step = 1; step <= last; ++step) {
    const std::vector<int32_t>& before = log.steps[step - 1];
    const std::vector<int32_t>& after = log.steps[step];
    for (size_t robot = 0; robot < scene.robots; ++robot) {
      const uint8_t code = step_code(before[robot * 2], after[robot * 2], before[robot * 2 + 1], after[robot * 2 + 1],
                                     problem.map.width);
      // Codes lie step by step, with all robots of a step together: among 3 robots, robot 1 at
      // step 2 is at 1 * 3 + 1 = 4.
      scene.codes[(step - 1) * scene.robots + robot] = code;
      if (code >= PLACED_ANEW) scene.jumps.push_back({step, robot, after[robot * 2], after[robot * 2 + 1]});
    }
  }
  for (const LogEvent& event : log.events) {
    const auto kind = drawn_kind(event.kind);
    // The sign is tested before the cast, which would turn a negative step into a huge one.
    if (!kind || event.step < 0 || static_cast<size_t>(event.step) > last) continue;
    scene.events.push_back({static_cast<size_t>(event.step), *kind, event.task, event.robot});
    if (*kind == LifelongEventKind::Assigned && event.task >= 0 &&
        static_cast<size_t>(event.task) < problem.tasks.size())
      scene.task_cells[event.task] = problem.tasks[static_cast<size_t>(event.task)];
  }
  auto checked = check_lifelong_log(problem, log);
  if (auto* why = std::get_if<std::string>(&checked)) {
    scene.verdict = "invalid: " + *why;
  } else {
    const LogSummary& summary = std::get<LogSummary>(checked);
    scene.verdict = "valid: " + std::to_string(summary.steps) + " steps, " + std::to_string(summary.finished) +
                    " tasks finished, " + std::to_string(summary.skipped) + " skipped";
  }
  return scene;
}

std::vector<uint8_t> map_runs(const CompetitionMap& map) {
  std::vector<uint8_t> out;
  bool free = true;
  uint64_t run = 0;
  for (const uint8_t cell : map.free) {
    if ((cell != 0) != free) {
      seven_bit_groups(out, run);
      free = !free;
      run = 0;
    }
    ++run;
  }
  // A run is written when the next one begins, so the last is still pending here. Two free cells
  // and a blocked one give 2, 1.
  seven_bit_groups(out, run);
  return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t left = bytes.size() - at;
    // Bytes past the end count as zero bits and their digits become "=": a lone 255 gives "/w==".
    const uint32_t group = (uint32_t{bytes[at]} << 16) | (left > 1 ? uint32_t{bytes[at + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[at + 2]} : 0);
    out += DIGITS[(group >> 18) & 63];
    out += DIGITS[(group >> 12) & 63];
    out += left > 1 ? DIGITS[(group >> 6) & 63] : '=';
    out += left > 2 ? DIGITS[group & 63] : '=';
  }
  return out;
}
