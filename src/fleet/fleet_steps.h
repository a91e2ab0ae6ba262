// The steps of a fleet run, in the order fleet_search takes them, each over
// the run's one FleetState. A step that ends the run says so by its StepEnd
// and leaves its reason in the record (plan, impossible, halted); one that
// returns Unplanned leaves the run to the next step. The same record, options
// and seed give the same steps and the same answer whenever no halt cuts in.
#pragma once

#include <cstdint>

#include "fleet/fleet_state.h"

// A robot's search may expand this many states before it gives up, at first.
inline constexpr uint64_t FIRST_CAP = 1 << 16;

// Plans the robots in `state.order` among those planned before them. A
// robot that finds no path may displace the few robots most in its way;
// one that still finds none is left without a path, standing on its start
// cells, and the rest are planned. Planned when every robot has a path;
// Impossible when a robot's search alone proved it has none; Halted.
StepEnd prioritized_attempt(FleetState& state);

// Tells the caller how far the attempt in hand has got, when it asked to be
// told and its interval has passed since the last time.
void report_progress(FleetState& state);

// A fleet of a few dozen robots that the first order cannot plan, given to
// the conflict-based search: Planned, or Unplanned when it finds nothing
// (the fleet is larger, a body starts off the free cells, or its budget ends).
StepEnd small_fleet_fallback(FleetState& state);

// A small fleet searched by the complete bounded-suboptimal conflict-based
// search, within `state.complete_budget` expansions, which then doubles, as
// the orders between two of these searches do: the search keeps a share of
// the run, ever longer, so that on a small fleet any plan there is is found
// in time. Planned, Impossible (with its proof), Halted, or Unplanned (the
// fleet is larger, a body starts off the free cells, or the budget ends first).
StepEnd complete_search(FleetState& state);

// Whether the repair runs after the attempt just counted: after the 1st, 2nd, 4th, 8th, ...
bool repair_due(const FleetState& state);

// Mends the attempt's paths and those of the robots it left over, which may
// collide: Planned, or Unplanned with `state.colliding` the robots still colliding.
StepEnd repair_step(FleetState& state);

// The robots the repair left colliding, searched together over their joint
// moves among the others' paths: Planned, Halted, or Unplanned.
StepEnd knot_step(FleetState& state);

// After the first order on a small map: exact distances for every pusher,
// the routes the careful searches keep off, and the pushers whose goals shut
// the fewest routes first. False, changing nothing but the tables, where the
// map is too big for exact distances.
bool take_care(FleetState& state);

// The order of the next attempt: the robots that failed to the front, the
// cap raised for one that keeps failing at the front, and a shuffle now and
// then, so that bumping cannot cycle for ever.
void next_order(FleetState& state);
