// The constraint tree's node: every robot's constraint set and path, held in
// reference-counted immutable blocks that a child shares with its parent for
// every robot it does not change, with the node's cost (sum of path lengths,
// 32-bit wrap-around) and its creation id. Nodes leave the open list cheapest
// first, then in creation order.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "coordinator/conflicts.h"
#include "planner/types.h"

// A handle on an immutable block shared by several holders. The count is a
// plain integer: the search runs on one thread.
template <class T>
struct Shared {
  struct Block {
    uint32_t holders;
    T value;
  };
  Block* block = nullptr;

  Shared() = default;
  explicit Shared(T value) : block(new Block{1, std::move(value)}) {}
  Shared(const Shared& other) : block(other.block) {
    if (block) ++block->holders;
  }
  Shared(Shared&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(block, other.block);
    return *this;
  }
  ~Shared() {
    if (block && --block->holders == 0) delete block;
  }

  const T& operator*() const { return block->value; }
  const T* operator->() const { return &block->value; }
  friend bool operator==(const Shared& a, const Shared& b) { return a.block == b.block; }
};

// Moves the value out when `shared` is its only holder, copies it otherwise;
// `shared` is empty afterwards.
template <class T>
T take_value(Shared<T>&& shared) {
  Shared<T> held = std::move(shared);
  if (held.block->holders == 1) return std::move(held.block->value);
  return held.block->value;
}

// The constraints of one robot in one node, kept sorted and without
// duplicates, with a hash of the set that does not depend on the order in
// which the constraints were added.
struct ConstraintSet {
  std::vector<Constraint> items;
  uint64_t hash = 0;
  // One bit per constraint, chosen by its hash: a set with a bit that another
  // lacks is no subset of it, which rules out most pairs at once.
  uint64_t signature = 0;
};

struct CbsNode {
  std::vector<Shared<Path>> paths;                 // indexed by AgentId
  std::vector<Shared<ConstraintSet>> constraints;  // indexed by AgentId
  int32_t cost = 0;
  int32_t id = 0;
  // The node's first conflict when it is already known: a child whose paths
  // are all its parent's blocks has its parent's conflict.
  std::optional<Conflict> known_conflict;
  // A child made for `robot` whose new path is known only by its arrival
  // (its cost counts arrival + 1 steps); `paths` still holds the parent's
  // path for it. The path is planned when the node is examined, since most
  // children never are.
  struct PendingPath {
    AgentId robot = 0;
    int32_t arrival = 0;
    std::optional<Conflict> parent_conflict;
  };
  std::optional<PendingPath> pending;
  // A child whose one new path may differ from its parent's: the robot, and
  // the step of the parent's first conflict, before which no two other
  // robots collide.
  struct Change {
    AgentId robot = 0;
    int32_t parent_conflict_time = 0;
  };
  std::optional<Change> change;
};

// Open-list order: lower cost first, then lower id (both signed 32-bit).
inline bool comes_before(const CbsNode& a, const CbsNode& b) {
  return a.cost < b.cost || (a.cost == b.cost && a.id < b.id);
}

// Sum of the path lengths, each truncated to 32 bits, added with wrap-around.
int32_t total_cost(const std::vector<Shared<Path>>& paths);

bool holds_constraint(const ConstraintSet& set, const Constraint& constraint);

// `set` with `constraint` added; the caller knows it is not there yet.
ConstraintSet with_constraint(const ConstraintSet& set, const Constraint& constraint);

bool same_set(const ConstraintSet& a, const ConstraintSet& b);

// Whether every constraint of `inner` is one of `outer`.
bool contains_set(const ConstraintSet& outer, const ConstraintSet& inner);

// Whether a push robot's path, which ends when its package reaches the goal,
// breaks none of the constraints up to then, as the planner reads them: a
// Vertex one by the robot or the package standing on its cell, an Edge one
// (between neighbouring cells) by either moving along it.
bool path_obeys(const Path& path, const ConstraintSet& set);

// The node's paths as owned arrays, moved out of every block it holds alone.
std::vector<Path> take_paths(CbsNode&& node);
