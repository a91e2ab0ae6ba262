// The constraint table's answers against the constraints read one by one:
// which cells are forbidden at which times, which moves, and where nothing
// forbids a robot to stand after a time, over times on both sides of those the table keeps in bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimal/robot_tables.h"

namespace {

// Checks the constraint table against a direct scan of the same list. Two scanning helpers give
// the expected answers, one for standing on a cell and one for moves. Each case fills a fresh
// table one constraint at a time, then compares every answer over times 0 to 130 and a selection
// of cells. Times run downwards, so what is forbidden later is already known when each time is
// checked.
bool forbidden_by(const std::vector<OptimalConstraint>& list, int32_t time, int32_t cell) {
  for (const OptimalConstraint& one : list) {
    if (one.edge || one.cell != cell) continue;
    if (one.span == ConstraintSpan::At && one.time == time) return true;
    // Both ends are forbidden: a range from 60 until 70 covers 60 and 70, but not 71.
    if (one.span == ConstraintSpan::Range && one.time <= time && time <= one.until) return true;
    if (one.span == ConstraintSpan::From && one.time <= time) return true;
  }
  return false;
}

// An edge constraint holds at its exact time only; its span and end are not read.
bool move_forbidden_by(const std::vector<OptimalConstraint>& list, int32_t time, int32_t from, int32_t direction) {
  for (const OptimalConstraint& one : list)
    if (one.edge && one.time == time && one.cell == from && one.direction == direction) return true;
  return false;
}

TEST(ConstraintTable, AnswersAsTheConstraintsOneByOne) {
  auto at = [](int32_t time, int32_t cell) { return OptimalConstraint{0, false, time, cell, 0, ConstraintSpan::At, 0}; };
  auto range = [](int32_t time, int32_t until, int32_t cell) {
    return OptimalConstraint{0, false, time, cell, 0, ConstraintSpan::Range, until};
  };
  auto from = [](int32_t time, int32_t cell) { return OptimalConstraint{0, false, time, cell, 0, ConstraintSpan::From, 0}; };
  auto edge = [](int32_t time, int32_t cell, int32_t direction) {
    return OptimalConstraint{0, true, time, cell, direction, ConstraintSpan::At, 0};
  };
  struct Case {
    std::string name;
    std::vector<OptimalConstraint> list;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"one early cell", {at(3, 5)}},
      {"the last early time and the first late one", {at(63, 2), at(64, 2), at(0, 2)}},
      {"late only", {at(100, 7), at(65, 1)}},
      {"a range across early and late times", {range(60, 70, 4)}},
      {"for ever, with an earlier time on the same cell", {from(30, 6), at(10, 6), at(90, 6)}},
      {"for ever twice: the earlier holds", {from(80, 3), from(20, 3)}},
      {"edges beside cells", {edge(5, 2, 1), edge(70, 2, 3), at(5, 3)}},
      {"a cell numbered past every other", {at(2, 1000), range(1, 3, 0)}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    ConstraintTable table;
    for (const OptimalConstraint& constraint : one.list) add_constraint(table, constraint);
    for (int32_t cell = 0; cell <= 1001; ++cell) {
      // The cases constrain only cells 0 to 7 and 1000, so the gap is skipped, while 1001 asks
      // about a cell beyond every constraint.
      if (cell > 12 && cell < 999) continue;
      // Whether some time after `time` forbids the cell (`time` itself is the move's to check).
      bool forbidden_later = forbidden_by(one.list, 131, cell);
      for (int32_t time = 130; time >= 0; --time) {
        const bool forbidden = forbidden_by(one.list, time, cell);
        EXPECT_EQ(table.forbids_cell(time, cell), forbidden) << "cell " << cell << " at " << time;
        EXPECT_EQ(table.free_after(time, cell), !forbidden_later) << "cell " << cell << " after " << time;
        // Updated after the comparison, so a cell forbidden only at time 3 counts as free after 3
        // but not after 2.
        forbidden_later = forbidden_later || forbidden;
        for (int32_t direction = 0; direction < 4; ++direction)
          EXPECT_EQ(table.forbids_move(time, cell, direction), move_forbidden_by(one.list, time, cell, direction))
              << "cell " << cell << " direction " << direction << " at " << time;
      }
    }
  }
}

}  // namespace
