// A proof that a tiny problem has no plan: a breadth-first search over the
// joint positions of every body, which finds no position with every package
// on its goal. It gives up (TooBig) past `most_states` positions reached or
// `most_work` combinations of moves tried, so that it costs little on
// problems too big for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "optimal/low_level.h"

enum class JointVerdict { Plan, NoPlan, TooBig, Halted };

JointVerdict joint_reachability(const OptimalGrid& grid, const std::vector<OptimalJob>& jobs, uint64_t most_states,
                                uint64_t most_work, const std::function<bool()>& halted);
