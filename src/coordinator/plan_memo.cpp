/*
 * Files planner answers by robot and constraint set, and settles later questions by comparing
 * sets. remember_answer enters a new answer twice: in a hash table for exact lookups, and in a
 * per-robot map ordered by arrival whose entries point back into that table. The subset and
 * superset queries walk buckets of the ordered map, with set signatures as a quick filter. Arrival
 * layers sit in a separate per-robot map keyed by time step. The per-robot vectors grow only on
 * writes, so queries take a robot number past their end as nothing known.
 */
#include "coordinator/plan_memo.h"

size_t PlanMemo::KeyHash::operator()(const Key& key) const {
  // Going through uint32_t keeps a negative robot number from filling the upper 32 bits before the
  // multiplication spreads it.
  return static_cast<size_t>(key.set->hash ^
                             (static_cast<uint64_t>(static_cast<uint32_t>(key.robot)) * 0x9E3779B97F4A7C15ull));
}

bool PlanMemo::KeyEqual::operator()(const Key& a, const Key& b) const {
  // Pointer equality is the cheap case; same_set lets equal sets built separately share an answer.
  // Such sets must carry the same hash, or the table would miss the match.
  return a.robot == b.robot && (a.set == b.set || same_set(*a.set, *b.set));
}

PlanMemo::Answer* find_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set) {
  const auto found = memo.answers.find(PlanMemo::Key{robot, set});
  return found == memo.answers.end() ? nullptr : &found->second;
}

namespace {

std::vector<PlanMemo::Known>& bucket_of(PlanMemo& memo, AgentId robot, int32_t arrival) {
  const auto r = static_cast<size_t>(robot);
  if (memo.known.size() <= r) memo.known.resize(r + 1);
  // Creates an empty bucket when there is none, so this is for writing; queries use find_bucket,
  // which leaves the memo unchanged.
  return memo.known[r][arrival];
}

const std::vector<PlanMemo::Known>* find_bucket(const PlanMemo& memo, AgentId robot, int32_t arrival) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.known.size()) return nullptr;
  const auto found = memo.known[r].find(arrival);
  return found == memo.known[r].end() ? nullptr : &found->second;
}

bool subset_of(const PlanMemo::Known& known, const ConstraintSet& set) {
  // A signature bit of the known set that `set` lacks rules it out: 0b0110 & ~0b0010 leaves
  // 0b0100. A zero result proves nothing, so contains_set decides.
  return (known.signature & ~set.signature) == 0 && contains_set(set, *known.set);
}

uint64_t path_hash(const Path& path) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ path.size();
  for (const Step& step : path)
    for (const int32_t value :
         {step.robot_cell.row, step.robot_cell.column, step.package_cell.row, step.package_cell.column})
      hash = (hash ^ static_cast<uint32_t>(value)) * 0x100000001B3ull;
  return hash;
}

}  // namespace

Shared<Path> remember_path(PlanMemo& memo, AgentId robot, const Shared<Path>& path) {
  const auto r = static_cast<size_t>(robot);
  if (memo.paths.size() <= r) {
    memo.paths.resize(r + 1);
    memo.paths_by_hash.resize(r + 1);
  }
  // Equal hashes only narrow the search; the steps themselves are compared, so a collision cannot
  // merge two different paths.
  std::vector<Shared<Path>>& same_hash = memo.paths_by_hash[r][path_hash(*path)];
  for (const Shared<Path>& kept : same_hash)
    if (kept == path || *kept == *path) return kept;
  same_hash.push_back(path);
  // The arrival is the index of the last step: a path of 6 steps is filed under 5. The path must
  // not be empty.
  memo.paths[r][static_cast<int32_t>(path->size()) - 1].push_back(path);
  return path;
}

void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer,
                     int32_t arrival) {
  if (answer.path) answer.path = remember_path(memo, robot, *answer.path);
  const auto [stored, fresh] = memo.answers.emplace(PlanMemo::Key{robot, set}, std::move(answer));
  // An answer already stored for this key is kept, and the set is not listed a second time. The
  // address taken here stays good because unordered_map does not move its elements when it grows.
  if (fresh) bucket_of(memo, robot, arrival).push_back({set, &stored->second, set->signature});
}

std::optional<Shared<Path>> planned_under_subset(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                 int32_t arrival) {
  if (const std::vector<PlanMemo::Known>* bucket = find_bucket(memo, robot, arrival))
    for (const PlanMemo::Known& known : *bucket)
      if (known.answer->path && subset_of(known, set) && path_obeys(**known.answer->path, set))
        return known.answer->path;
  return std::nullopt;
}

// With buckets at 5, 9 and 12 and a floor of 7, the walk tests 12, then 9, and stops at 5.
// NO_ARRIVAL is the largest key, so a subset without a path is found before any real arrival.
int32_t arrival_floor(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t floor) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.known.size()) return floor;
  // The latest arrivals first: the first subset found gives the answer.
  for (auto bucket = memo.known[r].rbegin(); bucket != memo.known[r].rend() && bucket->first > floor; ++bucket)
    for (const PlanMemo::Known& known : bucket->second)
      if (subset_of(known, set)) return bucket->first;
  return floor;
}

bool arrival_shown(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t arrival) {
  const std::vector<PlanMemo::Known>* bucket = find_bucket(memo, robot, arrival);
  if (bucket == nullptr) return false;
  // The subset test is turned round here: a path that obeys a larger set also obeys `set`.
  for (const PlanMemo::Known& known : *bucket)
    if ((set.signature & ~known.signature) == 0 && contains_set(*known.set, set)) return true;
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.paths.size()) return false;
  const auto paths = memo.paths[r].find(arrival);
  if (paths == memo.paths[r].end()) return false;
  for (const Shared<Path>& path : paths->second)
    if (path_obeys(*path, set)) return true;
  return false;
}

const ArrivalLayers* layers_within(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t time) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.layers.size()) return nullptr;
  const auto found = memo.layers[r].find(time);
  if (found == memo.layers[r].end()) return nullptr;
  // Entries without layers record a failed attempt and are passed over. The returned pointer is
  // borrowed from the memo, which keeps the ownership.
  for (const PlanMemo::KnownLayers& known : found->second)
    if (known.layers && (known.signature & ~set.signature) == 0 && contains_set(set, *known.set))
      return known.layers.get();
  return nullptr;
}

namespace {

bool layers_tried(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t time) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.layers.size()) return false;
  const auto found = memo.layers[r].find(time);
  if (found == memo.layers[r].end()) return false;
  // Given-up entries count as tried too, which keeps layer_base from offering the same set again
  // for this time step.
  for (const PlanMemo::KnownLayers& known : found->second)
    if (known.signature == set.signature && same_set(*known.set, set)) return true;
  return false;
}

}  // namespace

std::optional<Shared<ConstraintSet>> layer_base(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                int32_t time, int32_t slack) {
  const auto r = static_cast<size_t>(robot);
  if (r >= memo.known.size()) return std::nullopt;
  const std::map<int32_t, std::vector<PlanMemo::Known>>& by_arrival = memo.known[r];
  // upper_bound gives the first bucket after `time`, so stepping back first lands on the latest
  // arrival not beyond it. For time 10 and slack 2, arrivals 10, 9 and 8 are considered and 7 ends
  // the walk.
  for (auto bucket = by_arrival.upper_bound(time); bucket != by_arrival.begin();) {
    --bucket;
    if (bucket->first < time - slack) break;
    for (const PlanMemo::Known& known : bucket->second)
      if (subset_of(known, set) && !layers_tried(memo, robot, *known.set, time)) return known.set;
  }
  return std::nullopt;
}

void remember_layers(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, int32_t time,
                     std::shared_ptr<const ArrivalLayers> layers) {
  const auto r = static_cast<size_t>(robot);
  if (memo.layers.size() <= r) memo.layers.resize(r + 1);
  // The bytes must be counted before the pointer is moved from below. Null layers add none but are
  // still recorded.
  if (layers) memo.layer_bytes += layers_bytes(*layers);
  memo.layers[r][time].push_back({set, set->signature, std::move(layers)});
}
