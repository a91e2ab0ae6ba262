#include "view/lifelong_page.h"

// Beside the plan page's style: the chart takes a thin row of its own under
// the controls, and the legend sits in the map frame's lower left corner, over
// the map, where it never moves the controls.
const char* const LIFELONG_STYLE = R"CSS(#chart-box { height: 44px; position: relative; }
#chart { display: block; cursor: pointer; }
#find { width: 7em; font-size: 14px; }
#finished { font-variant-numeric: tabular-nums; color: #444; }
#legend { position: absolute; left: 8px; bottom: 8px; padding: 4px 8px; font-size: 12px; color: #333;
  background: rgba(255,255,255,0.88); border: 1px solid #ccc; border-radius: 4px; }
#legend summary { cursor: pointer; color: #555; }
#legend span { display: flex; align-items: center; gap: 6px; margin-top: 2px; }
.swatch { display: inline-block; width: 12px; height: 12px; box-sizing: border-box; }
.swatch.robot { border-radius: 50%; background: hsl(200,70%,40%); }
.swatch.package { background: hsl(200,75%,72%); border: 1px solid hsl(200,70%,40%); }
.swatch.destination { border: 2px dashed hsl(200,70%,40%); }
.swatch.selected { border-radius: 50%; border: 2px solid #111; }
.swatch.heat { width: 36px; background: linear-gradient(to right, rgba(255,190,60,0.45), rgb(180,0,0)); }
#board[data-heat="off"] ~ #legend .heat-key { opacity: 0.45; }
)CSS";
