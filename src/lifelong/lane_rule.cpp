#include "lifelong/lane_rule.h"

#include <algorithm>

#include "lifelong/grid_moves.h"

namespace {

constexpr uint8_t ANY = 0xF;
constexpr int UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3;
// A map is one of lanes when most of its one-axis cells lie in runs this long or longer. Elsewhere
// (scattered obstacles) two packages seldom meet in a passage of a few cells, and one-way passages
// send packages the long way round (measured on the random map).
constexpr size_t LONG_RUN = 4;

bool open_at(const CompetitionMap& map, int32_t cell, int heading) {
  return next_cell(map, cell, HEADINGS[static_cast<size_t>(heading)]) != NOWHERE;
}

// Whether a package on `cell` moves along one axis only: its neighbours along the other are not both open.
bool one_axis(const CompetitionMap& map, int32_t cell) {
  if (cell == NOWHERE) return false;
  const bool across = open_at(map, cell, LEFT) && open_at(map, cell, RIGHT);
  const bool down = open_at(map, cell, UP) && open_at(map, cell, DOWN);
  return across != down;
}

// The pushes of the relaxation: a package on `cell` goes on in `heading` when
// its robot can stand behind it and the cell ahead is open.
int32_t pushed_to(const CompetitionMap& map, const LaneRule& lanes, int32_t cell, int heading) {
  const Heading d = HEADINGS[static_cast<size_t>(heading)];
  const int32_t to = next_cell(map, cell, d);
  if (to == NOWHERE || next_cell(map, cell, {-d.row, -d.column}) == NOWHERE) return NOWHERE;
  return push_allowed(lanes, cell, to, heading) ? to : NOWHERE;
}

// Strongly connected components of the pushes (Tarjan's, without recursion): per cell its component, -1 if blocked.
std::vector<int32_t> components(const CompetitionMap& map, const LaneRule& lanes, int32_t& count) {
  const int32_t cells = map.height * map.width;
  std::vector<int32_t> index(static_cast<size_t>(cells), -1), low(static_cast<size_t>(cells), 0),
      component(static_cast<size_t>(cells), -1);
  std::vector<uint8_t> on_stack(static_cast<size_t>(cells), 0);
  std::vector<int32_t> stack;
  std::vector<std::pair<int32_t, int>> calls;  // cell, next heading to try
  int32_t next_index = 0;
  count = 0;
  for (int32_t root = 0; root < cells; ++root) {
    if (!map.free[static_cast<size_t>(root)] || index[static_cast<size_t>(root)] >= 0) continue;
    calls.push_back({root, 0});
    index[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = next_index++;
    stack.push_back(root);
    on_stack[static_cast<size_t>(root)] = 1;
    while (!calls.empty()) {
      auto& [cell, heading] = calls.back();
      const size_t at = static_cast<size_t>(cell);
      if (heading < 4) {
        const int32_t to = pushed_to(map, lanes, cell, heading++);
        if (to == NOWHERE) continue;
        const size_t t = static_cast<size_t>(to);
        if (index[t] < 0) {
          index[t] = low[t] = next_index++;
          stack.push_back(to);
          on_stack[t] = 1;
          calls.push_back({to, 0});
        } else if (on_stack[t]) {
          low[at] = std::min(low[at], index[t]);
        }
        continue;
      }
      if (low[at] == index[at]) {
        int32_t member = NOWHERE;
        do {
          member = stack.back();
          stack.pop_back();
          on_stack[static_cast<size_t>(member)] = 0;
          component[static_cast<size_t>(member)] = count;
        } while (member != cell);
        ++count;
      }
      const int32_t done = cell;
      calls.pop_back();
      if (!calls.empty()) {
        const size_t parent = static_cast<size_t>(calls.back().first);
        low[parent] = std::min(low[parent], low[static_cast<size_t>(done)]);
      }
    }
  }
  return component;
}

// Ranks of the distinct values, in ascending order.
std::vector<int32_t> ranks(std::vector<int32_t> values, int32_t size) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::vector<int32_t> rank(static_cast<size_t>(size), 0);
  for (size_t i = 0; i < values.size(); ++i) rank[static_cast<size_t>(values[i])] = static_cast<int32_t>(i);
  return rank;
}

// A straight run of corridor cells along one axis, and the way its packages go.
struct Segment {
  std::vector<int32_t> cells;  // in ascending order
  int forward = RIGHT;         // RIGHT or DOWN; the other way is LEFT or UP
  int heading = -1;            // the way packages go, or -1 for both
};

int opposite(int heading) { return heading ^ 1; }

// Whether a package can come into the run pushed `heading` and leave it so:
// the cell before it (the last push's robot standing behind that) and the cell after it are open.
bool passable(const CompetitionMap& map, const Segment& segment, int heading) {
  const Heading d = HEADINGS[static_cast<size_t>(heading)];
  const Heading back{-d.row, -d.column};
  const bool along = heading == segment.forward;
  const int32_t first = along ? segment.cells.front() : segment.cells.back();
  const int32_t last = along ? segment.cells.back() : segment.cells.front();
  const int32_t before = next_cell(map, first, back);
  return before != NOWHERE && next_cell(map, before, back) != NOWHERE && next_cell(map, last, d) != NOWHERE;
}

void write_rule(const std::vector<Segment>& segments, LaneRule& lanes) {
  std::fill(lanes.begin(), lanes.end(), ANY);
  for (const Segment& segment : segments)
    if (segment.heading >= 0)
      for (const int32_t cell : segment.cells) lanes[static_cast<size_t>(cell)] = static_cast<uint8_t>(1u << segment.heading);
}

}  // namespace

LaneRule one_way_lanes(const CompetitionMap& map) {
  const int32_t cells = map.height * map.width;
  std::vector<int32_t> segment_of(static_cast<size_t>(cells), -1);
  std::vector<Segment> segments;
  std::vector<int32_t> rows, columns;
  for (const int forward : {RIGHT, DOWN}) {
    const int side_a = forward == RIGHT ? UP : LEFT, side_b = forward == RIGHT ? DOWN : RIGHT;
    // A package moves along one axis only where the cells on both sides along the other are not open.
    const auto corridor = [&](int32_t cell) {
      return map.free[static_cast<size_t>(cell)] && open_at(map, cell, forward) && open_at(map, cell, opposite(forward)) &&
             !(open_at(map, cell, side_a) && open_at(map, cell, side_b));
    };
    for (int32_t cell = 0; cell < cells; ++cell) {
      if (!corridor(cell) || segment_of[static_cast<size_t>(cell)] >= 0) continue;
      Segment segment;
      segment.forward = forward;
      for (int32_t at = cell; at != NOWHERE && corridor(at); at = next_cell(map, at, HEADINGS[static_cast<size_t>(forward)])) {
        segment_of[static_cast<size_t>(at)] = static_cast<int32_t>(segments.size());
        segment.cells.push_back(at);
      }
      (forward == RIGHT ? rows : columns).push_back(forward == RIGHT ? cell / map.width : cell % map.width);
      segments.push_back(std::move(segment));
    }
  }
  if (segments.empty()) return {};
  const std::vector<int32_t> row_rank = ranks(rows, map.height), column_rank = ranks(columns, map.width);
  // Rows take east and west by turns, columns south and north; a run that can be passed one way only goes
  // that way.
  size_t in_runs = 0, in_long_runs = 0;
  for (const Segment& segment : segments) {
    in_runs += segment.cells.size();
    if (segment.cells.size() >= LONG_RUN) in_long_runs += segment.cells.size();
  }
  if (in_long_runs * 2 < in_runs) return {};
  for (Segment& segment : segments) {
    const int32_t first = segment.cells.front();
    const int32_t rank = segment.forward == RIGHT ? row_rank[static_cast<size_t>(first / map.width)]
                                                  : column_rank[static_cast<size_t>(first % map.width)];
    const int turn = rank % 2 ? opposite(segment.forward) : segment.forward;
    if (passable(map, segment, turn)) {
      segment.heading = turn;
    } else if (passable(map, segment, opposite(turn))) {
      segment.heading = opposite(turn);
    }
  }
  // Removing pushes only splits components. Runs next to a cell that the rule cuts off from its
  // component, or whose removed pushes join two components, go back to both ways until none is left.
  int32_t free_count = 0;
  const std::vector<int32_t> free_components = components(map, {}, free_count);
  LaneRule lanes(static_cast<size_t>(cells), ANY);
  for (int round = 0; round < 64; ++round) {
    write_rule(segments, lanes);
    int32_t ruled_count = 0;
    const std::vector<int32_t> ruled = components(map, lanes, ruled_count);
    // The ruled component of each free component with the most cells keeps the rule.
    std::vector<int32_t> size(static_cast<size_t>(ruled_count), 0);
    for (int32_t cell = 0; cell < cells; ++cell)
      if (ruled[static_cast<size_t>(cell)] >= 0) ++size[static_cast<size_t>(ruled[static_cast<size_t>(cell)])];
    std::vector<int32_t> main_part(static_cast<size_t>(free_count), -1);
    for (int32_t cell = 0; cell < cells; ++cell) {
      const int32_t f = free_components[static_cast<size_t>(cell)];
      if (f < 0) continue;
      int32_t& best = main_part[static_cast<size_t>(f)];
      const int32_t r = ruled[static_cast<size_t>(cell)];
      if (best < 0 || size[static_cast<size_t>(r)] > size[static_cast<size_t>(best)]) best = r;
    }
    bool changed = false;
    const auto release = [&](int32_t cell) {
      if (cell == NOWHERE) return;
      const int32_t id = segment_of[static_cast<size_t>(cell)];
      if (id >= 0 && segments[static_cast<size_t>(id)].heading >= 0) {
        segments[static_cast<size_t>(id)].heading = -1;
        changed = true;
      }
    };
    for (int32_t cell = 0; cell < cells; ++cell) {
      const int32_t f = free_components[static_cast<size_t>(cell)];
      if (f < 0) continue;
      const bool cut_off = ruled[static_cast<size_t>(cell)] != main_part[static_cast<size_t>(f)];
      for (int heading = 0; heading < 4; ++heading) {
        const int32_t to = pushed_to(map, {}, cell, heading);
        const bool crossing = to != NOWHERE && !push_allowed(lanes, cell, to, heading) &&
                              f != free_components[static_cast<size_t>(to)];
        if (cut_off || crossing) {
          release(cell);
          release(next_cell(map, cell, HEADINGS[static_cast<size_t>(heading)]));
        }
      }
    }
    if (!changed) {
      for (const Segment& segment : segments)
        if (segment.heading >= 0) return lanes;
      return {};
    }
  }
  return {};
}

std::vector<uint8_t> tight_turns(const CompetitionMap& map, uint8_t cost) {
  std::vector<uint8_t> turns(map.free.size(), 0);
  for (int32_t cell = 0; cell < map.height * map.width; ++cell) {
    if (!map.free[static_cast<size_t>(cell)]) continue;
    int beside = 0;
    for (const Heading d : HEADINGS) beside += one_axis(map, next_cell(map, cell, d));
    if (one_axis(map, cell) || beside >= 2) turns[static_cast<size_t>(cell)] = cost;
  }
  return turns;
}
