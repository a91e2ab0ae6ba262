// The planning step of the whole fleet for one window: robots in the order
// given, each planned among those before it (window_search); the cells of
// the robots not yet planned are kept clear, so a robot whose turn never
// comes (the deadline or the expansions ran out) waits where it stands and
// the plan stays free of collisions whatever is cut. The same robots, order
// and expansion budget, without a deadline, give the same plan.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "lifelong/task_stream.h"
#include "lifelong/window_search.h"

struct PlanLimits {
  uint64_t per_robot = 4096;                  // expansions of one robot's search
  std::optional<uint64_t> expansions;         // of the whole step, when set
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct WindowPlan {
  std::vector<WindowPath> paths;  // per robot, window + 1 steps
  std::vector<uint8_t> planned;   // per robot: 1 when its search ran (reached or cut), 0 when it was left waiting
  uint64_t expansions = 0;
  size_t left_waiting = 0;
};

// The job of one robot in its current state (its tables fetched from `tables`).
WindowJob robot_job(const CompetitionMap& map, const RobotState& robot, const TaskStream& stream,
                    DistanceTables& tables);

WindowPlan plan_window(const CompetitionMap& map, const std::vector<RobotState>& robots, const TaskStream& stream,
                       DistanceTables& tables, const std::vector<int32_t>& order, const PlanLimits& limits,
                       WindowReservations& reservations, WindowScratch& scratch);
