// The baseline the windowed planner is measured against: each robot follows
// its own path (planned alone, among no one, to its next goal, and again when
// its task changes or the path is spent) and waits where its next step would
// collide. Moves are settled together: a robot whose step meets a body that
// stays, or that two robots want, or that swaps with another, waits; the
// lowest-numbered of robots that want one cell keeps its step; repeated until
// nothing changes, so the steps left are free of collisions.
#pragma once

#include <vector>

#include "lifelong/window_reservations.h"
#include "lifelong/world.h"

// `wanted` per robot: its next cells when it moves; `stay` per robot: its cells when it waits.
// Returns per robot the cells it takes: wanted, or stay when it must wait.
std::vector<WindowStep> settle_moves(const std::vector<WindowStep>& now, const std::vector<WindowStep>& wanted,
                                     const std::vector<WindowStep>& stay, int32_t cells);
