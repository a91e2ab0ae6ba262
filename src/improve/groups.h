// The groups of robots one round of improvement frees, one function per
// rule of improve.h. A group holds distinct robots, at most `size`, in the
// order they were found; it may be smaller when the rule finds no more, and
// is empty only for a fleet without robots. The same state and draws give
// the same group; a rule that searches leaves the paths and reservations as
// it found them.
#pragma once

#include <cstddef>
#include <vector>

#include "improve/improve.h"
#include "improve/plan_state.h"
#include "model/random.h"

std::vector<AgentId> pick_group(GroupRule rule, ImproveState& state, size_t size, SplitMix64& random);
