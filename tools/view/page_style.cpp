#include "view/page.h"

// The page fills the window: the header, the controls and the info line keep
// their height at the top and the map's frame takes the rest, so the controls
// stay in view whatever the map's size.
const char* const PAGE_STYLE = R"CSS(html, body { height: 100%; margin: 0; }
body { display: flex; flex-direction: column; font-family: sans-serif; color: #222; background: #fff; }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 4px 12px; padding: 10px 16px 4px 16px; }
h1 { font-size: 18px; margin: 0; font-weight: 600; }
#verdict { margin: 0; font-size: 14px; color: #444; }
#jump { font-size: 13px; padding: 2px 8px; border: 1px solid #e0001b; color: #a00014; background: #fff4f4; }
#controls { display: flex; flex-wrap: wrap; align-items: center; gap: 6px 12px; padding: 4px 16px; font-size: 14px; }
#controls button { font-size: 14px; padding: 2px 8px; min-width: 28px; }
#play { min-width: 64px; }
#slider { width: 220px; max-width: 40vw; }
#step, #speed { display: inline-block; text-align: right; font-variant-numeric: tabular-nums; }
#step { min-width: 3ch; }
#speed { min-width: 11ch; text-align: center; }
.group { display: inline-flex; align-items: center; gap: 4px; }
#delivered { color: #444; font-variant-numeric: tabular-nums; }
#info { margin: 0; padding: 2px 16px 6px 16px; font-size: 13px; color: #555; min-height: 1.3em;
  white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
#frame { flex: 1 1 auto; min-height: 120px; position: relative; overflow: hidden; border-top: 1px solid #ddd; }
#board { position: absolute; left: 0; top: 0; display: block; cursor: grab; touch-action: none; }
#board.dragging { cursor: grabbing; }
)CSS";
