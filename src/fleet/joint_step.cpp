/*
 * Builds a group's next configuration by letting members claim cells in turn, each trying its
 * moves from the best ranked down until one clashes with neither the claims made so far nor the
 * outside paths. joint_step notes who stands where in scratch.now, claims the fixed moves, then
 * runs Stepper::move_member for the undecided members, which recurses into a member standing in
 * the way, and collides checks the finished result. scratch.now and scratch.next must hold -1
 * everywhere on entry, and joint_step restores that before returning, while the counts in
 * scratch.blocked are left to add up across calls.
 */
#include "fleet/joint_step.h"

#include <algorithm>
#include <array>

#include "model/random.h"

namespace {

// Asking goes at most this deep before a member counts as unable to move: a
// chain through a whole fleet would need as many stack frames. The joint
// search's fixed moves still reach every configuration.
constexpr int MOST_DEPTH = 1024;
// A step is tried again this many times at most, each time with the member
// that found no move first.
constexpr size_t MOST_RETRIES = 16;

// One possible move, ranked by estimate, then crowded, then draw, lowest first. With wait at 5, up
// at 4 but crowded and left at 4 into a free cell, the order tried is left, up, wait.
struct Candidate {
  int32_t robot;
  int32_t package;
  int32_t estimate;
  uint8_t crowded;  // the move enters a cell another member stands on now
  uint8_t move;
  uint32_t draw;
};

struct Stepper {
  const FleetProblem& problem;
  const JointGuide& guide;
  const JointGroup& group;
  const JointConfig& from;
  const int32_t time;
  StepScratch& scratch;
  JointConfig& to;
  SplitMix64 random;

  void count_blocker(AgentId robot) {
    const auto r = static_cast<size_t>(robot);
    if (scratch.blocked[r]++ == 0) scratch.blockers.push_back(robot);
  }

  // Free of the robots outside the group at time + 1.
  bool outside_clear(int32_t cell) {
    if (!group.around) return true;
    const AgentId other = occupant(*group.around, time + 1, cell);
    if (other < 0) return true;
    count_blocker(other);
    return false;
  }

  bool outside_no_swap(int32_t a, int32_t b) {
    if (!group.around) return true;
    const AgentId other = swapper(*group.around, time + 1, a, b);
    if (other < 0) return true;
    count_blocker(other);
    return false;
  }

  // A cell already held by the member itself counts as free to it.
  bool claimable(int32_t cell, int32_t member) const {
    const int32_t holder = scratch.next[static_cast<size_t>(cell)];
    return holder < 0 || holder == member;
  }

  // Whether a body of `member` moving from `a` to `b` swaps with another member's body.
  bool swaps(int32_t member, int32_t a, int32_t b) const {
    // An undecided other passes here: the swap is caught when that member chooses, since this
    // one's claim is written by then.
    const int32_t other = scratch.now[static_cast<size_t>(b)];
    if (other < 0 || other == member) return false;
    const auto o = static_cast<size_t>(other) * 2;
    if (to[o] == FLEET_NO_CELL) return false;
    return (from[o] == b && to[o] == a) || (from[o + 1] == b && to[o + 1] == a);
  }

  // A cell released and claimed again is listed in touched twice, which does no harm because the
  // reset only writes -1.
  void mark(int32_t cell, int32_t member) {
    if (scratch.next[static_cast<size_t>(cell)] < 0) scratch.touched.push_back(cell);
    scratch.next[static_cast<size_t>(cell)] = member;
  }

  void claim(int32_t member, int32_t cell, int32_t package) {
    const auto m = static_cast<size_t>(member) * 2;
    to[m] = cell;
    to[m + 1] = package;
    mark(cell, member);
    if (package != FLEET_NO_CELL) mark(package, member);
  }

  // A member that was asked to move and could not has written its own claim over this one's, so
  // only marks still naming this member are erased. The package entry stays stale, as the robot
  // entry alone tells whether a member is decided.
  void unclaim(int32_t member) {
    const auto m = static_cast<size_t>(member) * 2;
    for (const int32_t cell : {to[m], to[m + 1]})
      if (cell != FLEET_NO_CELL && scratch.next[static_cast<size_t>(cell)] == member)
        scratch.next[static_cast<size_t>(cell)] = -1;
    to[m] = FLEET_NO_CELL;
  }

  // The group's own claims are tested before the outside paths because the outside tests count
  // blockers: a robot is blamed only for a move the other members had left open.
  bool allowed(int32_t member, int32_t cell, int32_t package, int32_t to_cell, int32_t to_package) {
    if (!claimable(to_cell, member) || (to_package != FLEET_NO_CELL && !claimable(to_package, member))) return false;
    if (to_cell != cell && swaps(member, cell, to_cell)) return false;
    if (to_package != package && swaps(member, package, to_package)) return false;
    if (!outside_clear(to_cell) || (to_package != FLEET_NO_CELL && !outside_clear(to_package))) return false;
    if (to_cell != cell && !outside_no_swap(cell, to_cell)) return false;
    return to_package == package || outside_no_swap(package, to_package);
  }

  // Returns true once the member has a move and whoever stood in its way has left. On false the
  // member is still decided, as staying where it is, so later turns skip it.
  bool move_member(int32_t member, int depth) {
    const auto m = static_cast<size_t>(member) * 2;
    const int32_t cell = from[m], package = from[m + 1];
    std::array<Candidate, JOINT_MOVES> candidates{};
    int count = 0;
    for (uint8_t move = 0; move < JOINT_MOVES; ++move) {
      Candidate c{};
      c.move = move;
      if (!apply_move(problem.grid, cell, package, move, c.robot, c.package)) continue;
      const int32_t entered = c.robot != package ? c.robot : c.package;
      const int32_t there = move == JOINT_WAIT ? -1 : scratch.now[static_cast<size_t>(entered)];
      c.crowded = there >= 0 && there != member;
      c.estimate = member_estimate(problem, guide, group, member, time + 1, c.robot, c.package);
      // Wait draws 0 and the others at least 1, so wait wins a tie on estimate against every step.
      // The shift leaves 31 bits, so adding 1 cannot overflow.
      c.draw = move == JOINT_WAIT ? 0 : 1 + static_cast<uint32_t>(random.next() >> 33);
      candidates[static_cast<size_t>(count++)] = c;
    }
    const auto before = [](const Candidate& a, const Candidate& b) {
      if (a.estimate != b.estimate) return a.estimate < b.estimate;
      if (a.crowded != b.crowded) return a.crowded < b.crowded;
      return a.draw < b.draw;
    };
    // Insertion sort: five entries at most, and GCC misreads std::sort's bounds on a small array.
    for (int k = 1; k < count; ++k)
      for (int j = k; j > 0 && before(candidates[static_cast<size_t>(j)], candidates[static_cast<size_t>(j - 1)]); --j)
        std::swap(candidates[static_cast<size_t>(j)], candidates[static_cast<size_t>(j - 1)]);
    for (int k = 0; k < count; ++k) {
      const Candidate& c = candidates[static_cast<size_t>(k)];
      if (!allowed(member, cell, package, c.robot, c.package)) continue;
      // A walk enters one new cell, a push one too (its robot steps onto its own package).
      const int32_t entered = c.move == JOINT_WAIT ? FLEET_NO_CELL : c.robot != package ? c.robot : c.package;
      int32_t other = entered == FLEET_NO_CELL ? -1 : scratch.now[static_cast<size_t>(entered)];
      if (other == member) other = -1;
      // The claim comes before the asking, so the asked member sees this cell as taken and cannot
      // wait on it or swap back. It also lets a ring turn: if A asks B, B asks C and C enters A's
      // old cell, A is already decided and the chain ends in success.
      claim(member, c.robot, c.package);
      if (other < 0 || to[static_cast<size_t>(other) * 2] != FLEET_NO_CELL) return true;
      if (depth < MOST_DEPTH && move_member(other, depth + 1)) return true;
      unclaim(member);
    }
    // It stays; a claim on its cells by the member that asked it is taken back by that member.
    claim(member, cell, package);
    return false;
  }

  // Needed because a member that found no move claims its own cells without any test, perhaps
  // under an arriving outside robot or over another's claim. Two bodies on one cell show up as a
  // mark naming someone else.
  bool collides() {
    const size_t members = from.size() / 2;
    for (size_t member = 0; member < members; ++member) {
      const auto id = static_cast<int32_t>(member);
      for (size_t body = 0; body < 2; ++body) {
        const int32_t a = from[2 * member + body], b = to[2 * member + body];
        if (b == FLEET_NO_CELL) continue;
        if (scratch.next[static_cast<size_t>(b)] != id || !outside_clear(b)) return true;
        if (a != b && (swaps(id, a, b) || !outside_no_swap(a, b))) return true;
      }
    }
    return false;
  }
};

}  // namespace

StepScratch step_scratch(const FleetProblem& problem) {
  const auto cells = static_cast<size_t>(grid_size(problem.grid));
  return {.now = std::vector<int32_t>(cells, -1),
          .next = std::vector<int32_t>(cells, -1),
          .touched = {},
          .to = {},
          .turn = {},
          .blocked = std::vector<uint32_t>(problem.jobs.size(), 0),
          .blockers = {}};
}

// The outputs are written even when the move fails, so use them only on true. A push to the right
// with the robot at 10 and its package at 11 gives 11 and 12; with no package the second output
// stays FLEET_NO_CELL.
bool apply_move(const FleetGrid& grid, int32_t robot, int32_t package, uint8_t move, int32_t& to_robot,
                int32_t& to_package) {
  to_robot = robot;
  to_package = package;
  if (move == JOINT_WAIT) return true;
  const int direction = move - 1;
  const int32_t cell = neighbour(grid, robot, direction);
  if (cell == FLEET_NO_CELL) return false;
  to_robot = cell;
  if (cell != package) return true;
  to_package = neighbour(grid, package, direction);
  return to_package != FLEET_NO_CELL;
}

// Makes the same outside tests as Stepper::allowed, but counts no blockers.
bool outside_allows(const JointGroup& group, int32_t time, int32_t robot, int32_t package, int32_t to_robot,
                    int32_t to_package) {
  if (!group.around) return true;
  const Reservations& around = *group.around;
  if (occupant(around, time + 1, to_robot) >= 0) return false;
  if (to_package != FLEET_NO_CELL && occupant(around, time + 1, to_package) >= 0) return false;
  if (to_robot != robot && swapper(around, time + 1, robot, to_robot) >= 0) return false;
  return to_package == package || swapper(around, time + 1, package, to_package) < 0;
}

int32_t member_estimate(const FleetProblem& problem, const JointGuide& guide, const JointGroup& group, int32_t member,
                        int32_t time, int32_t robot, int32_t package) {
  const AgentId agent = group.members[static_cast<size_t>(member)];
  const int32_t moves = guide_moves(guide, problem, agent, robot, package);
  // The added 1 keeps unfinished members at 2 or more, leaving 0 for one that may stay for good
  // and 1 for one with nothing left to push that must still clear its cell.
  if (moves > 0) return moves + 1;
  return may_rest_on(problem, group, member, robot) && rests_clear(group, time, robot) &&
                 rests_clear(group, time, package)
             ? 0
             : 1;
}

std::optional<JointConfig> joint_step(const FleetProblem& problem, const JointGuide& guide, const JointGroup& group,
                                      const JointConfig& from, int32_t time, const std::vector<int32_t>& order,
                                      const std::vector<FixedMove>& fixed, StepScratch& scratch) {
  const size_t members = group.members.size();
  // This refers to the scratch buffer, which every try overwrites, so `from` must not be
  // scratch.to itself.
  JointConfig& to = scratch.to;
  for (size_t member = 0; member < members; ++member)
    for (size_t body = 0; body < 2; ++body)
      if (from[2 * member + body] != FLEET_NO_CELL)
        scratch.now[static_cast<size_t>(from[2 * member + body])] = static_cast<int32_t>(member);
  // Ties are broken by draws that depend on the step asked, never on earlier calls.
  uint64_t seed = static_cast<uint64_t>(time) * 0x9E3779B97F4A7C15ull;
  // Since a move is below 5, member * 5 + move differs for each pair: member 2 with move 3 adds
  // 13, member 3 with wait adds 15.
  for (const FixedMove& f : fixed) seed = seed * 31 + static_cast<uint64_t>(f.member) * 5 + f.move;
  std::vector<int32_t>& turn = scratch.turn;
  turn = order;
  bool fine = false;
  // A member that finds no move (the outside robots come onto its cells)
  // chooses first on the next try, before the others take its ways out.
  for (size_t tries = 0; tries <= std::min(members, MOST_RETRIES) && !fine; ++tries) {
    to.assign(members * 2, FLEET_NO_CELL);
    // Every try restarts from the same seed, so only the changed order can bring a different
    // outcome.
    Stepper stepper{problem, guide, group, from, time, scratch, to, SplitMix64{seed}};
    fine = true;
    for (const FixedMove& f : fixed) {
      const auto m = static_cast<size_t>(f.member) * 2;
      int32_t cell = 0, package = 0;
      // Fixed moves are claimed without asking anyone to leave. A member standing in such a cell
      // finds it taken at its own turn and has to move away.
      if (!apply_move(problem.grid, from[m], from[m + 1], f.move, cell, package) ||
          !stepper.allowed(f.member, from[m], from[m + 1], cell, package)) {
        fine = false;
        break;
      }
      stepper.claim(f.member, cell, package);
    }
    const bool fixed_fine = fine;
    int32_t failed = -1;
    for (size_t k = 0; fine && k < turn.size(); ++k)
      if (to[static_cast<size_t>(turn[k]) * 2] == FLEET_NO_CELL && !stepper.move_member(turn[k], 0)) {
        fine = false;
        failed = turn[k];
      }
    if (fine) fine = !stepper.collides();
    // Runs before any exit from the loop, so a failed try leaves no claims behind for the next try
    // or the next call.
    for (const int32_t cell : scratch.touched) scratch.next[static_cast<size_t>(cell)] = -1;
    scratch.touched.clear();
    // Another try helps only if the order changes. It cannot when a fixed move failed, when only
    // the final check did, or when the stuck member already went first.
    if (!fixed_fine || failed < 0 || turn.front() == failed) break;
    // With the order 0, 1, 2 and member 2 stuck, the next try runs 2, 0, 1.
    turn.erase(std::find(turn.begin(), turn.end(), failed));
    turn.insert(turn.begin(), failed);
  }
  // Clearing just the cells of `from` keeps the cost to the size of the group, not of the grid.
  for (const int32_t cell : from)
    if (cell != FLEET_NO_CELL) scratch.now[static_cast<size_t>(cell)] = -1;
  if (!fine) return std::nullopt;
  // Copies the configuration out, so the scratch keeps its buffer for the next step.
  return to;
}
