// A few robots (two or three) replanned together among everyone else's
// fixed paths, for the exchange that one robot after the other cannot find:
// each giving way a little. A small conflict-based search over the group,
// each robot's path the exact timed search among the others' reservations
// under its own constraints, the cheapest node first. Gives one path per
// robot, in the order given, whose lengths add up to at most `most`,
// collision-free with each other and with every path held, or none; the
// caller has released the group's paths, and the reservations are left as
// they were found.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "improve/plan_state.h"

std::optional<std::vector<IndexPath>> replan_together(ImproveState& state, const std::vector<AgentId>& robots,
                                                      uint64_t most, const Halt& halt);
