/*
 * Keeps constraint sets as sorted vectors and answers questions about them and about paths.
 * with_constraint copies a set with one more item in place and updates its hash and signature,
 * which same_set and contains_set use to reject quickly before comparing items. All lookups rely
 * on the single order defined by less, so items must never be appended unsorted.
 */
#include "coordinator/cbs_node.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

auto order_key(const Constraint& c) {
  return std::tuple{c.kind, c.time, c.cell.row, c.cell.column, c.to.row, c.to.column};
}

bool less(const Constraint& a, const Constraint& b) { return order_key(a) < order_key(b); }

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Going through uint32_t stops a negative value from sign-extending: -1 as a column fills only the
// low 32 bits and leaves the row's half intact.
uint64_t constraint_hash(const Constraint& c) {
  auto bits = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
  uint64_t h = mix(static_cast<uint64_t>(c.kind) << 32 | bits(c.time));
  h = mix(h ^ (bits(c.cell.row) << 32 | bits(c.cell.column)));
  return mix(h ^ (bits(c.to.row) << 32 | bits(c.to.column)));
}

}  // namespace

// Counts steps with the start included: paths of 3 and 5 steps give 8.
int32_t total_cost(const std::vector<Shared<Path>>& paths) {
  uint32_t sum = 0;
  for (const auto& path : paths) sum += static_cast<uint32_t>(path->size());
  return static_cast<int32_t>(sum);
}

bool holds_constraint(const ConstraintSet& set, const Constraint& constraint) {
  return std::binary_search(set.items.begin(), set.items.end(), constraint, less);
}

ConstraintSet with_constraint(const ConstraintSet& set, const Constraint& constraint) {
  ConstraintSet grown;
  grown.items.reserve(set.items.size() + 1);
  const auto place = std::lower_bound(set.items.begin(), set.items.end(), constraint, less);
  grown.items.insert(grown.items.end(), set.items.begin(), place);
  grown.items.push_back(constraint);
  grown.items.insert(grown.items.end(), place, set.items.end());
  // A sum of per-constraint hashes is the same whatever order the set was built in.
  const uint64_t hash = constraint_hash(constraint);
  grown.hash = set.hash + hash;
  // The low six bits of the hash pick one of 64 flags: a hash ending in 0x45 sets bit 5.
  grown.signature = set.signature | uint64_t{1} << (hash & 63);
  return grown;
}

bool same_set(const ConstraintSet& a, const ConstraintSet& b) { return a.hash == b.hash && a.items == b.items; }

bool path_obeys(const Path& path, const ConstraintSet& set) {
  for (const Constraint& c : set.items) {
    // A path of 4 steps has times 0 to 3, so a constraint at time 4 cannot bind it.
    if (c.time < 1 || static_cast<size_t>(c.time) >= path.size()) continue;
    const Step& now = path[static_cast<size_t>(c.time)];
    if (c.kind == ConstraintKind::Vertex) {
      if (now.robot_cell == c.cell || now.package_cell == c.cell) return false;
      continue;
    }
    // An edge between cells that are not neighbours forbids nothing; the 64-bit difference cannot
    // overflow.
    if (std::abs(static_cast<int64_t>(c.cell.row) - c.to.row) +
            std::abs(static_cast<int64_t>(c.cell.column) - c.to.column) !=
        1)
      continue;
    const Step& before = path[static_cast<size_t>(c.time) - 1];
    if ((before.robot_cell == c.cell && now.robot_cell == c.to) ||
        (before.package_cell == c.cell && now.package_cell == c.to))
      return false;
  }
  return true;
}

bool contains_set(const ConstraintSet& outer, const ConstraintSet& inner) {
  // A flag set only in inner proves a missing constraint: 0110 against 0010 leaves 0100. Shared
  // flags prove nothing, so std::includes decides.
  return (inner.signature & ~outer.signature) == 0 && inner.items.size() <= outer.items.size() &&
         std::includes(outer.items.begin(), outer.items.end(), inner.items.begin(), inner.items.end(), less);
}

std::vector<Path> take_paths(CbsNode&& node) {
  std::vector<Path> result;
  result.reserve(node.paths.size());
  node.constraints.clear();
  for (auto& path : node.paths) result.push_back(take_value(std::move(path)));
  node.paths.clear();
  return result;
}
