/*
 * Decides which robots may make their wanted move and which must stay, so that no mover shares a
 * cell or trades places with another. It starts with every wanted move allowed and turns movers
 * back round by round until a round changes nothing. A robot turned back never moves again, so the
 * rounds end. Stays are not checked against each other, so the caller must pass stays that do not
 * collide.
 */
#include "lifelong/baseline.h"

#include <unordered_map>

namespace {

// The casts through uint32_t keep the sign bits of a negative `to` out of the upper half, which
// holds `from`.
uint64_t move_key(int32_t from, int32_t to) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

}  // namespace

std::vector<WindowStep> settle_moves(const std::vector<WindowStep>& now, const std::vector<WindowStep>& wanted,
                                     const std::vector<WindowStep>& stay, int32_t cells) {
  const size_t robots = now.size();
  std::vector<uint8_t> moving(robots, 0);
  for (size_t i = 0; i < robots; ++i) moving[i] = !(wanted[i] == stay[i]);
  std::vector<int32_t> first_claim(static_cast<size_t>(cells), -1);
  std::vector<int32_t> touched;
  std::unordered_map<uint64_t, int32_t> moves;
  for (bool changed = true; changed;) {
    changed = false;
    const auto next = [&](size_t i) -> const WindowStep& { return moving[i] ? wanted[i] : stay[i]; };
    for (const int32_t cell : touched) first_claim[static_cast<size_t>(cell)] = -1;
    touched.clear();
    // Bodies that stay claim first, then movers in ascending number: a mover meeting any earlier claim waits.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < robots; ++i) {
        if ((pass == 0) == (moving[i] != 0)) continue;
        const WindowStep& to = next(i);
        bool blocked = false;
        for (const int32_t cell : {to.robot, to.package})
          if (cell != NOWHERE && first_claim[static_cast<size_t>(cell)] >= 0 &&
              first_claim[static_cast<size_t>(cell)] != static_cast<int32_t>(i))
            blocked = true;
        // Turning one robot back can block another, hence the new round: if robot 0 stays on 5,
        // robot 1 wants 5 and robot 2 wants robot 1's cell 6, round one stops robot 1 and round
        // two robot 2.
        if (blocked && moving[i]) {
          moving[i] = 0;
          changed = true;
          continue;
        }
        for (const int32_t cell : {to.robot, to.package})
          if (cell != NOWHERE) {
            first_claim[static_cast<size_t>(cell)] = static_cast<int32_t>(i);
            touched.push_back(cell);
          }
      }
    if (changed) continue;
    moves.clear();
    for (size_t i = 0; i < robots; ++i) {
      if (!moving[i]) continue;
      const WindowStep& to = wanted[i];
      // Robot and package moves share one map, so a robot trading cells with another robot's
      // package is found too.
      if (to.robot != now[i].robot) moves[move_key(now[i].robot, to.robot)] = static_cast<int32_t>(i);
      if (to.package != NOWHERE && now[i].package != NOWHERE && to.package != now[i].package)
        moves[move_key(now[i].package, to.package)] = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < robots; ++i) {
      if (!moving[i]) continue;
      const WindowStep& to = wanted[i];
      const auto swapped = [&](int32_t from, int32_t into) {
        const auto other = moves.find(move_key(into, from));
        // A robot trading cells with its own package is not a conflict.
        return other != moves.end() && other->second != static_cast<int32_t>(i);
      };
      if ((to.robot != now[i].robot && swapped(now[i].robot, to.robot)) ||
          (to.package != NOWHERE && now[i].package != NOWHERE && to.package != now[i].package &&
           swapped(now[i].package, to.package))) {
        // The entry in `moves` remains, so the other side of the trade is turned back in this same
        // sweep.
        moving[i] = 0;
        changed = true;
      }
    }
  }
  std::vector<WindowStep> taken(robots);
  for (size_t i = 0; i < robots; ++i) taken[i] = moving[i] ? wanted[i] : stay[i];
  return taken;
}
