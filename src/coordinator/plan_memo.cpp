#include "coordinator/plan_memo.h"

size_t PlanMemo::KeyHash::operator()(const Key& key) const {
  return static_cast<size_t>(key.set->hash ^
                             (static_cast<uint64_t>(static_cast<uint32_t>(key.robot)) * 0x9E3779B97F4A7C15ull));
}

bool PlanMemo::KeyEqual::operator()(const Key& a, const Key& b) const {
  return a.robot == b.robot && (a.set == b.set || same_set(*a.set, *b.set));
}

PlanMemo::Answer* find_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set) {
  const auto found = memo.answers.find(PlanMemo::Key{robot, set});
  return found == memo.answers.end() ? nullptr : &found->second;
}

namespace {

std::vector<PlanMemo::Known>& known_of(PlanMemo& memo, AgentId robot) {
  const auto r = static_cast<size_t>(robot);
  if (memo.known.size() <= r) memo.known.resize(r + 1);
  return memo.known[r];
}

}  // namespace

void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer,
                     int32_t arrival) {
  const auto [stored, fresh] = memo.answers.emplace(PlanMemo::Key{robot, set}, std::move(answer));
  if (fresh) known_of(memo, robot).push_back({set, arrival, stored->second.path});
}

void remember_planned(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, const Shared<Path>& path) {
  known_of(memo, robot).push_back({set, static_cast<int32_t>(path->size()) - 1, path});
}

std::optional<Shared<Path>> planned_under_subset(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                 int32_t arrival) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.known.size()) return std::nullopt;
  for (const PlanMemo::Known& known : memo.known[r])
    if (known.path && known.arrival == arrival && contains_set(set, *known.set) && path_obeys(**known.path, set))
      return known.path;
  return std::nullopt;
}

void remember_path(PlanMemo& memo, AgentId robot, const Shared<Path>& path) {
  const auto r = static_cast<size_t>(robot);
  if (memo.paths.size() <= r) memo.paths.resize(r + 1);
  std::vector<Shared<Path>>& same = memo.paths[r][static_cast<int32_t>(path->size()) - 1];
  if (same.empty() || !(same.back() == path)) same.push_back(path);
}

bool witnessed(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t arrival) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.paths.size()) return false;
  const auto found = memo.paths[r].find(arrival);
  if (found == memo.paths[r].end()) return false;
  for (const Shared<Path>& path : found->second)
    if (path_obeys(*path, set)) return true;
  return false;
}

ArrivalBounds arrival_bounds(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t floor) {
  ArrivalBounds bounds{.floor = floor};
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.known.size()) return bounds;
  for (const PlanMemo::Known& known : memo.known[r]) {
    if (known.arrival > bounds.floor && contains_set(set, *known.set)) {
      bounds.floor = known.arrival;
      if (bounds.floor == NO_ARRIVAL) break;
    } else if (known.arrival < bounds.ceiling && contains_set(*known.set, set)) {
      bounds.ceiling = known.arrival;
    }
  }
  return bounds;
}
