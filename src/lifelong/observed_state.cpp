/*
 * Replaces the session's planned positions with observed ones in two passes. The first holds each
 * body against the map, the session's own record of who has a package, and the cells already
 * claimed by earlier bodies, stopping at the first mismatch. The second writes only what differs,
 * so a state that matches the plan leaves the window plan in force.
 */
#include <string>

#include "lifelong/lifelong.h"

namespace {

std::string robot_text(size_t id) {
  std::string text = "robot ";
  text += std::to_string(id);
  return text;
}

}  // namespace

std::optional<std::string> take_observed(LifelongSession& session, const std::vector<WindowStep>& bodies) {
  const CompetitionMap& map = session.problem->map;
  if (bodies.size() != session.robots.size()) {
    std::string why = "the state holds ";
    why += std::to_string(bodies.size());
    why += " robots, the session ";
    why += std::to_string(session.robots.size());
    return why;
  }
  // Every check comes before the first change, so a refused state leaves the session as it was.
  std::vector<uint8_t>& seen = session.occupied;
  std::optional<std::string> refused;
  std::vector<int32_t> marked;
  for (size_t id = 0; id < bodies.size() && !refused; ++id) {
    const WindowStep& body = bodies[id];
    const bool has_package = lasting_package(session.robots[id]) != NOWHERE;
    if (!is_open(map, body.robot)) {
      refused = robot_text(id) + " is not on a free cell of the grid";
    } else if (has_package != (body.package != NOWHERE)) {
      refused = robot_text(id) + (has_package ? "'s package is on the map" : " has no package on the map");
    } else if (body.package != NOWHERE && !is_open(map, body.package)) {
      refused = robot_text(id) + "'s package is not on a free cell of the grid";
    }
    // The robot's cell is marked before its package's, so a robot shown on its own package is
    // refused too: with both on cell 7, the package finds 7 taken.
    for (const int32_t cell : {body.robot, body.package}) {
      if (refused || cell == NOWHERE) continue;
      if (seen[static_cast<size_t>(cell)]) {
        refused = robot_text(id) + " shares its cell with another body";
        continue;
      }
      seen[static_cast<size_t>(cell)] = 1;
      marked.push_back(cell);
    }
  }
  // The scratch is shared with the appearances, so the marks are wiped on refusal as well; one
  // left behind would make a later call see a body there.
  for (const int32_t cell : marked) seen[static_cast<size_t>(cell)] = 0;
  if (refused) return refused;
  for (size_t id = 0; id < bodies.size(); ++id) {
    RobotState& robot = session.robots[id];
    if (robot.cell == bodies[id].robot && lasting_package(robot) == bodies[id].package) continue;
    // A window plan was made for the cells the robots were to reach: it no longer holds.
    session.plan_step = -1;
    robot.cell = bodies[id].robot;
    // Only a real change of cell restarts the package's standing time.
    if (bodies[id].package != NOWHERE && bodies[id].package != robot.package) {
      robot.package = bodies[id].package;
      session.package_moved[id] = session.step;
    }
  }
  return std::nullopt;
}
