#include "view/page.h"

// The plan page's own controls, beside the shared ones: speeds from 0.25x to
// 16x, the count of packages delivered, the line naming the selected robot's
// cells and its path, a click on a robot or its package, and the jump to the
// violation of an invalid plan.
const char* const PAGE_SCRIPT_PLAN_CONTROLS = R"JS(
const deliveredText = document.getElementById("delivered");
const jumpButton = document.getElementById("jump");
const HINT = "Click a robot to see its path. Keys: \u2190 \u2192 step, space plays, + and \u2212 zoom, " +
    "0 fits, [ and ] change the speed; drag to pan, the wheel zooms.";

function describe() {
  if (selected === null) return HINT;
  const r = robots[selected], step = Math.floor(position), k = at(r, step), p = r.path;
  let text = "robot " + selected + " at step " + step + ": on " + cellText(p[k], p[k + 1]);
  if (r.package) {
    text += ", its package on " + cellText(p[k + 2], p[k + 3]) + ", goal " + cellText(r.goal[0], r.goal[1]);
    text += r.deliveredFrom <= step ? " (delivered at step " + r.deliveredFrom + ")" : "";
  } else {
    text += ", no package";
  }
  text += "; its path: steps 0 to " + (r.steps - 1) + ", " + r.moves + (r.moves === 1 ? " move" : " moves");
  return text;
}

// The robot on the cell at the step shown, else the robot whose package is there.
function robotOn(cell) {
  const step = Math.floor(position);
  for (const offset of [0, 2]) {
    for (let i = 0; i < robots.length; i++) {
      const k = at(robots[i], step) + offset;
      if ((offset === 0 || robots[i].package) && robots[i].path[k] === cell[0] && robots[i].path[k + 1] === cell[1])
        return i;
    }
  }
  return null;
}

if (jumpButton) {
  jumpButton.addEventListener("click", function () {
    pause();
    show(scene.violation.step);
    if (scene.violation.robots.length > 0) select(scene.violation.robots[0]);
    reveal(scene.violation.cells);
  });
}

startControls({
  speeds: [0.25, 0.5, 1, 2, 4, 8, 16],
  describe: describe,
  stepShown: function (step) {
    if (packageCount > 0) deliveredText.textContent = "delivered " + deliveredAt(step) + " of " + packageCount;
  },
  robotOn: robotOn
});
)JS";
