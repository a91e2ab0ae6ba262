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

void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer) {
  memo.answers.emplace(PlanMemo::Key{robot, set}, std::move(answer));
}
