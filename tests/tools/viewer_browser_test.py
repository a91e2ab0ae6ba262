#!/usr/bin/env python3
"""Opens pages of pushplan-view in headless chromium and checks what their
canvas shows, pixel by pixel, while they are stepped with the keys, the
slider, the play button and the address, zoomed, panned, sped up and slowed
down, and while robots are clicked; an invalid plan's violation is marked and
jumped to. The frame rate of playing 500 robots on Berlin_1_256 is printed,
never judged: the machine is shared. A lifelong run's page (--lifelong) is
stepped through its log, its robots found by number and followed, its heat
map of waits up to the step shown turned on, stepped back and forth and off,
and its count of tasks finished watched.

usage: viewer_browser_test.py VIEWER SHARED_DIR [--screenshot PNG] [--lifelong PROBLEM LOG]

The browser is driven over its DevTools pipe (standard library only). With
--screenshot the 500-robot page is also captured, zoomed in on a busy corner.
With --lifelong the page of that run's log is measured too: its size, the
time it takes to open and its frame rates are printed, never judged.
"""

import base64
import colorsys
import fcntl
import json
import math
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

MEDIUM_NAME = "empty-32-32_r10_p80_s425"
FLEET_NAME = "Berlin_1_256_r500_p80_s818"
# A street corner of Berlin_1_256 where many of the fleet's robots pass at step 20.
CLOSE_UP, CLOSE_UP_STEP = (39, 153), 20
FLOOR = (0xf7, 0xf7, 0xf2)
VIOLATION = (0xe0, 0x00, 0x1b)

# A 4 x 6 map with two blocked cells; robot 0 pushes its package three cells
# east, robot 1 has no package and waits once on its way, robot 2's package
# starts on its goal, so robot 2 never moves.
SMALL_PROBLEM = {
    "grid": [[".", ".", ".", ".", ".", "."],
             [".", "#", ".", ".", ".", "."],
             [".", ".", ".", ".", "#", "."],
             [".", ".", ".", ".", ".", "."]],
    "tasks": [{"robot": [0, 0], "package": [0, 1], "goal": [0, 4]},
              {"robot": [3, 0], "goal": [3, 0]},
              {"robot": [2, 5], "package": [1, 5], "goal": [1, 5]}],
}
SMALL_PLAN = {"results": {
    "0": [[[0, 0], [0, 1]], [[0, 1], [0, 2]], [[0, 2], [0, 3]], [[0, 3], [0, 4]]],
    "1": [[[3, 0], [3, 0]], [[3, 1], [3, 1]], [[3, 1], [3, 1]], [[3, 2], [3, 2]],
          [[2, 2], [2, 2]], [[2, 3], [2, 3]]],
    "2": [[[2, 5], [1, 5]]],
}}
# Robot 2 steps down to (3, 5) and on to (3, 4), where its path ends; robot 1
# walks along row 3 into it at step 4.
COLLIDING_PLAN = {"results": {
    "0": SMALL_PLAN["results"]["0"],
    "1": [[[3, c], [3, c]] for c in range(5)] + [[[3, 4], [3, 4]]] * 2,
    "2": [[[2, 5], [1, 5]], [[3, 5], [1, 5]], [[3, 4], [1, 5]]],
}}
COLLISION = ("invalid: robot 1 enters the cell of robot 2 at (3, 4) at step 4; "
             "robot 2 stays there after its path ends at step 2")


class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)


class Browser:
    """One headless chromium with a DevTools session on one page."""

    def __init__(self, profile_dir):
        def high(fd):
            # Far above 3 and 4, so that placing the pipe ends there cannot clobber them.
            moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 100)
            os.close(fd)
            return moved

        to_browser_read, self.to_browser = map(high, os.pipe())
        self.from_browser, from_browser_write = map(high, os.pipe())

        def place_pipe_ends():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        chromium = shutil.which("chromium") or "/usr/bin/chromium"
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--remote-debugging-pipe", "--user-data-dir=" + profile_dir,
                 "--window-size=1000,1000"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([chromium] + flags + ["about:blank"], preexec_fn=place_pipe_ends,
                                        close_fds=False, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed("the browser did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise CheckFailed("the browser closed its DevTools pipe")
                self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def command(self, method, params=None, page=True, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if page:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise CheckFailed("%s failed: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self._message(deadline))

    def open_page(self):
        target = self.command("Target.createTarget", {"url": "about:blank"}, page=False)["targetId"]
        self.session = self.command("Target.attachToTarget", {"targetId": target, "flatten": True},
                                    page=False)["sessionId"]
        for domain in ("Page.enable", "Runtime.enable", "Network.enable"):
            self.command(domain)
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": 1000, "height": 1000, "deviceScaleFactor": 1, "mobile": False})

    def navigate(self, url):
        # By way of a blank page, so that a change of the address's step alone
        # still loads the page afresh.
        for address in ("about:blank", url):
            self.events.clear()
            self.command("Page.navigate", {"url": address})
            self.wait_event("Page.loadEventFired")
        self.settle()

    def evaluate(self, expression, wait=False):
        result = self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                   "awaitPromise": wait})
        if "exceptionDetails" in result:
            raise CheckFailed("script error: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def settle(self):
        """Waits until the page has drawn a frame after everything sent so far."""
        self.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(1))))",
                      wait=True)

    def press(self, key, code, key_code, text=None):
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code}
            if text and kind == "keyDown":
                event["text"] = text
            self.command("Input.dispatchKeyEvent", event)
        self.settle()

    def mouse(self, kind, x, y, button="left", buttons=0, **more):
        params = {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons}
        params.update(more)
        self.command("Input.dispatchMouseEvent", params)

    def click(self, x, y):
        self.mouse("mousePressed", x, y, buttons=1, clickCount=1)
        self.mouse("mouseReleased", x, y, clickCount=1)
        self.settle()

    def drag(self, x, y, dx, dy, moves=6):
        self.mouse("mousePressed", x, y, buttons=1, clickCount=1)
        for i in range(1, moves + 1):
            self.mouse("mouseMoved", x + dx * i / moves, y + dy * i / moves, buttons=1)
        self.mouse("mouseReleased", x + dx, y + dy, clickCount=1)
        self.settle()

    def wheel(self, x, y, delta_y):
        self.mouse("mouseWheel", x, y, button="none", deltaX=0, deltaY=delta_y)
        self.settle()

    def close(self):
        try:
            self.command("Browser.close", page=False, timeout=5)
        except (CheckFailed, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


# What the page says, read from its DOM; the canvas's data attributes give the
# view: a cell is `scale` pixels wide and the map's corner is at (left, top)
# of the canvas.
READ_PAGE = """(() => {
  const text = (id) => { const el = document.getElementById(id); return el ? el.textContent : null; };
  const board = document.getElementById('board');
  const box = board.getBoundingClientRect();
  return {
    step: text('step'), slider: document.getElementById('slider').value, play: text('play'),
    verdict: text('verdict'), speed: text('speed'), delivered: text('delivered'), info: text('info'),
    jump: text('jump'), hash: location.hash,
    board: Object.assign({}, board.dataset), canvas: [box.left, box.top, box.width, box.height],
    controls: document.getElementById('controls').getBoundingClientRect().bottom,
    external: document.querySelectorAll('[src], [href], link, iframe, img, object, embed').length,
  };
})()"""


def read_page(browser):
    errors = [e["params"]["exceptionDetails"] for e in browser.events if e.get("method") == "Runtime.exceptionThrown"]
    check(not errors, "the page's script failed: %s" % errors)
    page = browser.evaluate(READ_PAGE)
    for name in ("scale", "left", "top"):
        page[name] = float(page["board"][name])
    return page


def pixels(browser, points):
    """The colours of the canvas at points given in canvas pixels."""
    return [tuple(c) for c in browser.evaluate(
        "(() => { const board = document.getElementById('board'), g = board.getContext('2d');"
        " const all = g.getImageData(0, 0, board.width, board.height).data;"
        " return %s.map(p => { const k = (Math.floor(p[1]) * board.width + Math.floor(p[0])) * 4;"
        " return [all[k], all[k + 1], all[k + 2]]; }); })()" % json.dumps(points))]


def near(colour, want, slack=3):
    return all(abs(a - b) <= slack for a, b in zip(colour, want))


def blend(top, under, alpha):
    return tuple(round(alpha * a + (1 - alpha) * b) for a, b in zip(top, under))


def hsl(hue, saturation, lightness):
    return tuple(round(255 * x) for x in colorsys.hls_to_rgb(hue / 360, lightness, saturation))


def robot_colour(robot):
    return hsl(robot * 137508 // 1000 % 360, 0.70, 0.40)


def package_colour(robot):
    return hsl(robot * 137508 // 1000 % 360, 0.75, 0.72)


def on_canvas(page, row, col):
    """The canvas point of the spot (row, col) of the map; cell centres are at .5."""
    return [page["left"] + col * page["scale"], page["top"] + row * page["scale"]]


def on_screen(page, row, col):
    x, y = on_canvas(page, row, col)
    return x + page["canvas"][0], y + page["canvas"][1]


def in_view(page, point):
    return 0 <= point[0] < page["canvas"][2] and 0 <= point[1] < page["canvas"][3]


class Plan:
    """The plan's robots as (robot cell, package cell) per step, and the tasks."""

    def __init__(self, problem, plan):
        self.tasks = problem["tasks"]
        self.rows = len(problem["grid"])
        self.cols = len(problem["grid"][0]) if problem["grid"] else 0
        results = plan["results"]
        self.paths = [[(tuple(s[0]), tuple(s[1])) for s in results[str(i)]] for i in range(len(self.tasks))]
        self.last = max(len(p) for p in self.paths) - 1

    def at(self, robot, step):
        path = self.paths[robot]
        return path[min(step, len(path) - 1)]

    def has_package(self, robot):
        return self.tasks[robot].get("package") is not None

    def delivered(self, robot, step):
        """On its goal from `step` to the end of the path."""
        if not self.has_package(robot):
            return False
        goal = tuple(self.tasks[robot]["goal"])
        path = self.paths[robot]
        return all(path[t][1] == goal for t in range(min(step, len(path) - 1), len(path)))

    def delivered_text(self, step):
        packages = [i for i in range(len(self.tasks)) if self.has_package(i)]
        return "delivered %d of %d" % (sum(self.delivered(i, step) for i in packages), len(packages))

    def trail(self, robot, step, package=False):
        return {self.at(robot, t)[1 if package else 0] for t in range(step + 1)}


def check_step(browser, plan, step, where):
    page = read_page(browser)
    check(page["step"] == str(step), "%s: the step number shows %r, not %d" % (where, page["step"], step))
    check(page["slider"] == str(step), "%s: the slider stands at %r" % (where, page["slider"]))
    check(page["board"]["step"] == str(step), "%s: the canvas shows step %r" % (where, page["board"]["step"]))
    return page


def check_drawn(browser, plan, step, where, trails=False):
    """Every robot and package in view has its colour where the plan puts it at
    `step`, and (on request) every cell a single robot has left is tinted by its
    trail while the cells it has yet to reach are bare floor."""
    where = "%s, step %d" % (where, step)
    page = check_step(browser, plan, step, where)
    check(page["delivered"] == plan.delivered_text(step), "%s: %r" % (where, page["delivered"]))
    scale = page["scale"]
    wants = []
    # Above the centre of a large disc, clear of its number; packages near a corner, clear of the tick.
    robot_spot = 0.26 if scale >= 10 else 0.5
    package_spot = 0.3 if scale >= 8 else 0.5
    for robot in range(len(plan.tasks)):
        (row, col), (package_row, package_col) = plan.at(robot, step)
        wants.append((on_canvas(page, row + robot_spot, col + 0.5), robot_colour(robot), "robot %d" % robot))
        if plan.has_package(robot):
            colour = robot_colour(robot) if plan.delivered(robot, step) else package_colour(robot)
            wants.append((on_canvas(page, package_row + package_spot, package_col + package_spot), colour,
                          "the package of robot %d" % robot))
    if trails:
        held = {cell for robot in range(len(plan.tasks)) for cell in plan.at(robot, step)}
        packages = set().union(*[plan.trail(r, step, True) for r in range(len(plan.tasks)) if plan.has_package(r)])
        for robot in range(len(plan.tasks)):
            others = set().union(set(), *[plan.trail(r, step) for r in range(len(plan.tasks)) if r != robot])
            passed = plan.trail(robot, step)
            ahead = plan.trail(robot, plan.last) - passed
            for cell in passed - held - packages - others:
                wants.append((on_canvas(page, cell[0] + 0.5, cell[1] + 0.5), blend(robot_colour(robot), FLOOR, 0.6),
                              "the trail of robot %d on %s" % (robot, cell)))
            for cell in ahead - held - packages - others:
                wants.append((on_canvas(page, cell[0] + 0.5, cell[1] + 0.5), FLOOR,
                              "the floor ahead of robot %d on %s" % (robot, cell)))
    wants = [w for w in wants if in_view(page, w[0])]
    seen = pixels(browser, [w[0] for w in wants])
    for (point, want, what), colour in zip(wants, seen):
        check(near(colour, want), "%s: %s drawn %s at %s, not %s" % (where, what, colour, point, want))
    return page


def slider_point(browser, fraction):
    left, top, width, height = browser.evaluate(
        "(() => { const r = document.getElementById('slider').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()")
    # Keep clear of the very ends, where the thumb's half width lies.
    inset = min(8.0, width / 4)
    return left + inset + (width - 2 * inset) * fraction, top + height / 2


def click_control(browser, element_id):
    left, top, width, height = browser.evaluate(
        "(() => { const r = document.getElementById('%s').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()" % element_id)
    browser.click(left + width / 2, top + height / 2)


def wait_until(browser, predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        page = read_page(browser)
        if predicate(page):
            return page
        time.sleep(0.05)
    raise CheckFailed("timed out waiting until " + what)


RIGHT, LEFT = ("ArrowRight", "ArrowRight", 39), ("ArrowLeft", "ArrowLeft", 37)
HOME, END = ("Home", "Home", 36), ("End", "End", 35)
SPACE = (" ", "Space", 32, " ")
PLUS, MINUS, ZERO = ("+", "Equal", 187, "+"), ("-", "Minus", 189, "-"), ("0", "Digit0", 48, "0")
FASTER, SLOWER = ("]", "BracketRight", 221, "]"), ("[", "BracketLeft", 219, "[")
ESCAPE = ("Escape", "Escape", 27)


def exercise(browser, url, plan, where):
    """Opening, stepping with the keys and the slider, playing and pausing."""
    browser.navigate(url)
    page = check_drawn(browser, plan, 0, where + ", opened", trails=True)
    check(page["verdict"].startswith("valid: "), "%s: verdict %r" % (where, page["verdict"]))
    check(page["play"] == "Play", "%s: the button reads %r" % (where, page["play"]))
    check(page["external"] == 0, "%s: %d elements refer to other files" % (where, page["external"]))
    check(page["hash"] == "#step=0", "%s: the address ends in %r" % (where, page["hash"]))
    # The map is fitted below the controls: wholly in view and as large as the frame allows.
    left, top, width, height = page["canvas"]
    check(top >= page["controls"] and top + height <= 1000, "%s: the canvas spans %s" % (where, page["canvas"]))
    rows, cols = plan.rows, plan.cols
    map_box = (page["left"], page["top"], page["left"] + cols * page["scale"], page["top"] + rows * page["scale"])
    check(map_box[0] >= 0 and map_box[1] >= 0 and map_box[2] <= width and map_box[3] <= height,
          "%s: the fitted map spans %s in a canvas of %s x %s" % (where, map_box, width, height))
    check(cols * page["scale"] >= 0.9 * width or rows * page["scale"] >= 0.9 * height,
          "%s: the fitted map spans %s in a canvas of %s x %s" % (where, map_box, width, height))
    requests = [e["params"]["request"]["url"] for e in browser.events
                if e.get("method") == "Network.requestWillBeSent"]
    check(all(u == url for u in requests), "%s: the page fetched %s" % (where, requests))

    for _ in range(3):
        browser.press(*RIGHT)
    check_drawn(browser, plan, min(3, plan.last), where + ", three times right", trails=True)
    browser.press(*LEFT)
    check_drawn(browser, plan, min(3, plan.last) - 1, where + ", then left", trails=True)
    browser.press(*END)
    check_drawn(browser, plan, plan.last, where + ", End", trails=True)
    browser.press(*RIGHT)
    check_step(browser, plan, plan.last, where + ", right at the end")
    browser.press(*HOME)
    check_drawn(browser, plan, 0, where + ", Home", trails=True)
    browser.press(*LEFT)
    check_step(browser, plan, 0, where + ", left at the start")

    browser.click(*slider_point(browser, 1.0))
    check_drawn(browser, plan, plan.last, where + ", slider at its right end")
    browser.click(*slider_point(browser, 0.0))
    check_drawn(browser, plan, 0, where + ", slider at its left end")
    browser.click(*slider_point(browser, 0.5))
    middle = int(read_page(browser)["step"])
    check(abs(middle - plan.last / 2) <= max(1, plan.last / 8),
          "%s: the slider's middle shows step %d of %d" % (where, middle, plan.last))
    check_drawn(browser, plan, middle, where + ", slider in the middle", trails=True)
    browser.press(*RIGHT)
    check_drawn(browser, plan, min(middle + 1, plan.last), where + ", right after the slider")

    browser.press(*HOME)
    click_control(browser, "play")
    page = wait_until(browser, lambda p: p["step"] != "0", 5, "playing leaves step 0")
    check(page["play"] == "Pause", "%s: while playing the button reads %r" % (where, page["play"]))
    click_control(browser, "play")
    paused = read_page(browser)
    check(paused["play"] == "Play", "%s: after pausing the button reads %r" % (where, paused["play"]))
    time.sleep(0.6)
    check_drawn(browser, plan, int(paused["step"]), where + ", paused")
    browser.press(*SPACE)
    wait_until(browser, lambda p: p["step"] == str(plan.last) and p["play"] == "Play",
               plan.last * 0.25 + 10, "playing reaches the last step and stops")
    page = check_drawn(browser, plan, plan.last, where + ", played to the end", trails=True)
    check(page["hash"] == "#step=%d" % plan.last, "%s: played to the end, the address ends in %r"
          % (where, page["hash"]))


def load_plan(problem_path, plan_path):
    with open(problem_path) as f:
        problem = json.load(f)
    with open(plan_path) as f:
        return Plan(problem, json.load(f))


def check_address(browser, viewer, url, plan, files, work):
    """#step=N opens the page at step N, and the address follows the step shown."""
    browser.navigate(url + "#step=3")
    check_drawn(browser, plan, 3, "opened at #step=3")
    browser.press(*RIGHT)
    page = check_step(browser, plan, 4, "right from #step=3")
    check(page["hash"] == "#step=4", "right from #step=3, the address ends in %r" % page["hash"])
    browser.evaluate("location.hash = '#step=1'")
    browser.settle()
    check_drawn(browser, plan, 1, "the address changed to #step=1")
    browser.navigate(url + "#step=99")
    page = check_drawn(browser, plan, plan.last, "opened at #step=99")
    check(page["hash"] == "#step=%d" % plan.last, "opened at #step=99, the address ends in %r" % page["hash"])

    started = os.path.join(work, "started.html")
    write_page(viewer, files, started, ["--step", "2"])
    browser.navigate("file://" + started)
    check_drawn(browser, plan, 2, "a page written with --step 2")
    browser.navigate("file://" + started + "#step=4")
    check_drawn(browser, plan, 4, "a page written with --step 2, opened at #step=4")


def check_speed(browser, url, plan):
    """The speed runs from 0.25x to 16x of 4 steps a second; playback never runs
    ahead of it (elapsed times bound the step from above only)."""
    browser.navigate(url)
    where = "speed"
    check(read_page(browser)["speed"] == "1x, 4 steps/s", "%s: starts at %r" % (where, read_page(browser)["speed"]))
    for _ in range(5):
        click_control(browser, "faster")
    check(read_page(browser)["speed"] == "16x, 64 steps/s", "%s: %r" % (where, read_page(browser)["speed"]))
    click_control(browser, "play")
    page = wait_until(browser, lambda p: p["play"] == "Play", 30, "playing at 16x reaches the end")
    check_drawn(browser, plan, plan.last, where + ", played at 16x")
    played_ms = sum(float(ms) for ms in page["board"]["frameIntervals"].split())
    check(played_ms >= plan.last / 64 * 1000 - 40,
          "%s: at 64 steps per second %d steps were played in %.0f ms" % (where, plan.last, played_ms))
    for _ in range(7):
        browser.press(*SLOWER)
    check(read_page(browser)["speed"] == "0.25x, 1 step/s", "%s: %r" % (where, read_page(browser)["speed"]))
    browser.press(*HOME)
    started = time.monotonic()
    browser.press(*SPACE)
    time.sleep(1.2)
    browser.press(*SPACE)
    elapsed = time.monotonic() - started
    page = read_page(browser)
    check(int(page["step"]) <= elapsed, "%s: at 1 step per second step %s was shown after %.2f s"
          % (where, page["step"], elapsed))
    check_drawn(browser, plan, int(page["step"]), where + ", paused at 0.25x")
    browser.press(*FASTER)
    check(read_page(browser)["speed"] == "0.5x, 2 steps/s", "%s: %r" % (where, read_page(browser)["speed"]))


def check_zoom_and_pan(browser, url, plan):
    """The keys, the buttons and the wheel zoom about the centre or the cursor;
    a drag pans without selecting; the drawing follows the view."""
    browser.navigate(url)
    where = "zoom"
    fitted = read_page(browser)
    width, height = fitted["canvas"][2], fitted["canvas"][3]

    def map_point(page, x, y):
        return ((x - page["left"]) / page["scale"], (y - page["top"]) / page["scale"])

    def check_zoomed(page, factor, x, y, what):
        check(abs(page["scale"] - fitted["scale"] * factor) < 1e-6 * fitted["scale"],
              "%s: %s gives a cell of %s pixels, from %s" % (where, what, page["scale"], fitted["scale"]))
        before, after = map_point(fitted, x, y), map_point(page, x, y)
        check(all(abs(a - b) < 1e-6 for a, b in zip(before, after)),
              "%s: %s moves the map point under (%s, %s) from %s to %s" % (where, what, x, y, before, after))

    browser.press(*PLUS)
    check_zoomed(read_page(browser), 1.25, width / 2, height / 2, "+")
    check_drawn(browser, plan, 0, where + ", +")
    browser.press(*MINUS)
    check_zoomed(read_page(browser), 1.0, width / 2, height / 2, "+ then -")
    click_control(browser, "zoom-in")
    click_control(browser, "zoom-in")
    check_zoomed(read_page(browser), 1.5625, width / 2, height / 2, "the zoom-in button twice")
    click_control(browser, "zoom-out")
    check_zoomed(read_page(browser), 1.25, width / 2, height / 2, "then the zoom-out button")
    click_control(browser, "fit")
    check_zoomed(read_page(browser), 1.0, width / 2, height / 2, "the fit button")
    for _ in range(5):
        browser.press(*MINUS)
    check_zoomed(read_page(browser), 0.5, width / 2, height / 2, "- five times (half the fitted size at most)")
    browser.press(*ZERO)
    check_zoomed(read_page(browser), 1.0, width / 2, height / 2, "the 0 key")

    # The wheel zooms about the cursor: here robot 1's cell. The browser moves
    # the mouse in whole pixels.
    x, y = map(round, on_screen(fitted, 3.5, 0.5))
    browser.wheel(x, y, -100)
    page = read_page(browser)
    check_zoomed(page, math.exp(0.2), x - fitted["canvas"][0], y - fitted["canvas"][1], "the wheel")
    check_drawn(browser, plan, 0, where + ", wheel")
    browser.wheel(x, y, 100)
    check_zoomed(read_page(browser), 1.0, x - fitted["canvas"][0], y - fitted["canvas"][1], "the wheel back")

    browser.press(*PLUS)
    browser.press(*PLUS)
    browser.press(*RIGHT)
    zoomed = read_page(browser)
    x, y = on_screen(zoomed, 1.5, 2.5)
    browser.drag(x, y, 90, -60)
    page = check_drawn(browser, plan, 1, "pan, dragged by (90, -60)")
    check(abs(page["left"] - zoomed["left"] - 90) < 1e-6 and abs(page["top"] - zoomed["top"] + 60) < 1e-6,
          "pan: a drag by (90, -60) moved the map from %s to %s"
          % ((zoomed["left"], zoomed["top"]), (page["left"], page["top"])))
    check(page["board"].get("selected", "") == "", "pan: the drag selected robot %r" % page["board"].get("selected"))
    # Dragged far away, part of the map stays in view.
    browser.drag(x, y, 5000, 5000, moves=3)
    page = read_page(browser)
    check(page["left"] <= width - 40 + 1e-6 and page["top"] <= height - 40 + 1e-6,
          "pan: dragged far, the map's corner is at %s" % ((page["left"], page["top"]),))


def check_selection(browser, url, plan):
    """A click on a robot or its package shows the robot's whole path and its
    cells at the step shown; a click on the floor or Escape clears it."""
    browser.navigate(url)
    where = "selection"
    page = read_page(browser)
    end = pixels(browser, [on_canvas(page, 2.5, 3.5)])[0]
    check(near(end, FLOOR), "%s: before any click the floor at (2, 3) is %s" % (where, end))
    browser.click(*on_screen(page, 3.5, 0.5))
    page = check_drawn(browser, plan, 0, where + ", robot 1 clicked")
    check(page["board"]["selected"] == "1", "%s: the click selected %r" % (where, page["board"]["selected"]))
    check(page["info"] == "robot 1 at step 0: on (3, 0), no package; its path: steps 0 to 5, 4 moves",
          "%s: %r" % (where, page["info"]))
    # The path's end, which robot 1 reaches only at step 5, and a cell on its way.
    for cell in ((2, 3), (3, 2)):
        colour = pixels(browser, [on_canvas(page, cell[0] + 0.5, cell[1] + 0.5)])[0]
        check(near(colour, blend(robot_colour(1), FLOOR, 0.85)),
              "%s: the path of robot 1 on %s is drawn %s" % (where, cell, colour))
    browser.press(*RIGHT)
    page = read_page(browser)
    check(page["info"] == "robot 1 at step 1: on (3, 1), no package; its path: steps 0 to 5, 4 moves",
          "%s: one step on, %r" % (where, page["info"]))

    browser.click(*on_screen(page, 0.5, 2.5))
    page = read_page(browser)
    check(page["board"]["selected"] == "0", "%s: the click on a package selected %r"
          % (where, page["board"]["selected"]))
    check(page["info"] == "robot 0 at step 1: on (0, 1), its package on (0, 2), goal (0, 4); "
                          "its path: steps 0 to 3, 3 moves", "%s: %r" % (where, page["info"]))
    browser.press(*END)
    page = read_page(browser)
    check(page["info"] == "robot 0 at step 5: on (0, 3), its package on (0, 4), goal (0, 4) "
                          "(delivered at step 3); its path: steps 0 to 3, 3 moves", "%s: %r" % (where, page["info"]))
    browser.click(*on_screen(page, 3.5, 5.5))
    page = read_page(browser)
    check(page["board"]["selected"] == "", "%s: a click on the floor left %r selected"
          % (where, page["board"]["selected"]))
    check(page["info"].startswith("Click a robot"), "%s: %r" % (where, page["info"]))
    browser.click(*on_screen(page, 2.5, 5.5))
    browser.press(*ESCAPE)
    check(read_page(browser)["board"]["selected"] == "", "%s: Escape kept a robot selected" % where)
    check_drawn(browser, plan, 5, where + ", cleared")


def check_violation(browser, url, plan):
    """An invalid plan marks the violation's cell and jumps to its step."""
    browser.navigate(url)
    where = "violation"
    page = read_page(browser)
    check(page["verdict"] == COLLISION, "%s: the verdict reads %r" % (where, page["verdict"]))
    check(page["jump"] == "go to step 4", "%s: the jump button reads %r" % (where, page["jump"]))

    def marks(page):
        edge, inside = pixels(browser, [on_canvas(page, 3.5, 4.05), on_canvas(page, 3.87, 4.13)])
        return edge, inside

    edge, inside = marks(page)
    check(near(edge, VIOLATION), "%s: at step 0 the edge of (3, 4) is %s" % (where, edge))
    check(near(inside, FLOOR), "%s: at step 0 the inside of (3, 4) is %s" % (where, inside))
    click_control(browser, "jump")
    page = check_step(browser, plan, 4, where + ", jumped")
    check(page["hash"] == "#step=4", "%s: jumped, the address ends in %r" % (where, page["hash"]))
    check(page["board"]["selected"] == "1", "%s: jumped, %r is selected" % (where, page["board"]["selected"]))
    edge, inside = marks(page)
    check(near(edge, VIOLATION), "%s: at step 4 the edge of (3, 4) is %s" % (where, edge))
    check(near(inside, blend(VIOLATION, FLOOR, 0.3)), "%s: at step 4 the inside of (3, 4) is %s" % (where, inside))
    browser.press(*RIGHT)
    edge, inside = marks(read_page(browser))
    check(near(edge, VIOLATION) and near(inside, FLOOR), "%s: at step 5 (3, 4) is %s, %s" % (where, edge, inside))


def check_without_plans(browser, viewer, work):
    """A page without a plan, and one without robots, open and play cleanly."""
    for name, problem, plan, verdict in (
            ("no plan", SMALL_PROBLEM, {"results": None}, "no plan (results is null)"),
            ("no robots", {"grid": [], "tasks": []}, {"results": {}},
             "valid: 0 robots, sum of costs 0 (steps moved and waited, step 0 not counted), "
             "sum of path lengths 0, makespan 0")):
        files = [os.path.join(work, name.replace(" ", "_") + suffix) for suffix in ("_problem.json", "_plan.json")]
        for path, document in zip(files, (problem, plan)):
            with open(path, "w") as f:
                json.dump(document, f)
        page_path = os.path.join(work, name.replace(" ", "_") + ".html")
        write_page(viewer, files, page_path)
        browser.navigate("file://" + page_path)
        for key in (SPACE, RIGHT, PLUS, MINUS):
            browser.press(*key)
        page = read_page(browser)
        check(page["verdict"] == verdict, "%s: the verdict reads %r" % (name, page["verdict"]))
        check(page["step"] == "0" and page["board"]["lastStep"] == "0", "%s: step %s of %s"
              % (name, page["step"], page["board"]["lastStep"]))


def frame_rate(browser, what, seconds=None):
    """Plays (until the end, or for `seconds`) and prints the page's own frame timing."""
    browser.press(*SPACE)
    if seconds is None:
        wait_until(browser, lambda p: p["play"] == "Play", 120, "playing %s reaches the end" % what)
    else:
        time.sleep(seconds)
        browser.press(*SPACE)
    intervals = sorted(float(ms) for ms in read_page(browser)["board"]["frameIntervals"].split())
    check(intervals, "%s: no frames were drawn" % what)
    mean = sum(intervals) / len(intervals)
    print("viewer_browser: %s: %.1f frames per second (%d frames, median %.1f ms, slowest %.1f ms)"
          % (what, 1000 / mean, len(intervals), intervals[len(intervals) // 2], intervals[-1]))


def check_fleet(browser, url, plan, screenshot):
    """The 500-robot page: drawn right when fitted and zoomed in, numbers on
    the robots once they are large enough, and its frame rate printed."""
    where = "fleet"
    browser.navigate(url + "#step=56")
    page = check_drawn(browser, plan, 56, where + ", fitted")
    check(page["scale"] < 7, "%s: fitted, a cell is %s pixels" % (where, page["scale"]))
    frame_rate(browser, "500 robots on Berlin_1_256, the whole map, 4 steps/s", seconds=4)
    for _ in range(4):
        browser.press(*FASTER)
    browser.press(*HOME)
    frame_rate(browser, "500 robots on Berlin_1_256, the whole map, 64 steps/s")
    for _ in range(4):
        browser.press(*SLOWER)

    # A busy street corner, wheeled in on and dragged to the middle.
    browser.evaluate("location.hash = '#step=%d'" % CLOSE_UP_STEP)
    browser.settle()
    row, col = CLOSE_UP
    page = read_page(browser)
    for _ in range(12):
        browser.wheel(*map(round, on_screen(page, row + 0.5, col + 0.5)), -120)
        page = read_page(browser)
        if page["scale"] >= 30:
            break
    check(page["scale"] >= 30, "%s: the wheel zoomed to %s pixels a cell" % (where, page["scale"]))
    x, y = on_screen(page, row + 0.5, col + 0.5)
    centre = page["canvas"][0] + page["canvas"][2] / 2, page["canvas"][1] + page["canvas"][3] / 2
    browser.drag(x, y, centre[0] - x, centre[1] - y)
    page = check_drawn(browser, plan, CLOSE_UP_STEP, where + ", zoomed in")
    # Every robot wholly in view carries its number: white in the middle of its disc.
    spots, robots = [], []
    for robot in range(len(plan.tasks)):
        cell = plan.at(robot, CLOSE_UP_STEP)[0]
        if in_view(page, on_canvas(page, cell[0] + 1, cell[1] + 1)) and in_view(page, on_canvas(page, *cell)):
            robots.append(robot)
            for dy in range(-3, 4):
                for dx in range(-4, 5):
                    spots.append(on_canvas(page, cell[0] + 0.5 + dy * 0.025, cell[1] + 0.5 + dx * 0.03))
    check(len(robots) >= 5, "%s: zoomed in, only %d robots are in view" % (where, len(robots)))
    seen = pixels(browser, spots)
    per_robot = len(seen) // len(robots)
    for i, robot in enumerate(robots):
        whites = sum(near(c, (255, 255, 255), 40) for c in seen[i * per_robot:(i + 1) * per_robot])
        check(whites >= 3, "%s: zoomed in, robot %d shows no number (%d white pixels)" % (where, robot, whites))
    frame_rate(browser, "500 robots on Berlin_1_256, zoomed in to %.0f pixels a cell, 4 steps/s" % page["scale"],
               seconds=3)

    if screenshot:
        step = CLOSE_UP_STEP + 4
        browser.evaluate("location.hash = '#step=%d'" % step)
        browser.settle()
        page = read_page(browser)
        # The robot nearest the middle whose package is still on its way.
        moving = [r for r in robots if plan.has_package(r) and not plan.delivered(r, step)]
        chosen = min(moving, key=lambda r: sum((a - b) ** 2 for a, b in zip(plan.at(r, step)[0], CLOSE_UP)))
        cell = plan.at(chosen, step)[0]
        browser.click(*on_screen(page, cell[0] + 0.5, cell[1] + 0.5))
        check(read_page(browser)["board"]["selected"] == str(chosen), "%s: robot %d not selected" % (where, chosen))
        shot = browser.command("Page.captureScreenshot", {"format": "png"})
        with open(screenshot, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


# A lifelong run on a 10 x 100 map: robot 0 visits (1, 0) at step 1 (task 1),
# is given task 0 at step 2, waits beside its cell (0, 2), where the package
# appears at step 4, from step 4 to 7, pushes it onto (0, 4) at step 11, and
# waits there to the end; robots 1 and 2 never move.
LIFELONG_ROWS, LIFELONG_COLS = 10, 100
LIFELONG_ROBOT_0 = ([(0, 0), (1, 0), (1, 0), (1, 1)] + [(1, 2)] * 4 + [(1, 1), (0, 1), (0, 2), (0, 3)]
                    + [(0, 3)] * 19)
LIFELONG_PACKAGE_0 = [None] * 4 + [(0, 2)] * 6 + [(0, 3), (0, 4)] + [None] * 19
LIFELONG_STILL = [(1, 4), (9, 99)]
LIFELONG_EVENTS = [[0, "revealed", 0, -1], [0, "revealed", 1, -1], [0, "assigned", 1, 0], [1, "visited", 1, 0],
                   [2, "assigned", 0, 0], [4, "appeared", 0, 0], [11, "delivered", 0, 0]]
# The steps the heat map is checked at, each reached by the keys given (by the
# address where none), with the waits on (1, 2) up to it.
HEAT_STEPS = [([RIGHT] * 4, 4, 0), ([RIGHT], 5, 1), ([RIGHT], 6, 2), ([RIGHT], 7, 3), ([END], 30, 3), ([], 6, 2),
              ([LEFT], 5, 1), ([HOME], 0, 0), ([], 29, 3)]


def heat_colour(waits, most):
    """A floor cell under the heat map after `waits` waits, `most` being the
    most on any cell over the run: from pale orange to deep red on a
    logarithmic scale."""
    if waits == 0:
        return FLOOR
    x = math.log(waits + 1) / math.log(most + 1)
    heat = (255 - 75 * x, 190 * (1 - x), 60 * (1 - x))
    return blend(heat, FLOOR, (110 + 145 * x) / 255)


def write_lifelong(work):
    """The competition's problem files and the log of the run above."""
    folder = os.path.join(work, "lifelong")
    os.makedirs(folder)
    index = lambda cell: -1 if cell is None else cell[0] * LIFELONG_COLS + cell[1]
    files = {
        "run.map": "type octile\nheight %d\nwidth %d\nmap\n" % (LIFELONG_ROWS, LIFELONG_COLS)
                   + ("." * LIFELONG_COLS + "\n") * LIFELONG_ROWS,
        "run.agents": "# robots\n3\n%d\n%d\n%d\n" % ((0,) + tuple(index(c) for c in LIFELONG_STILL)),
        "run.tasks": "# tasks\n2\n%d,%d\n%d\n" % (index((0, 2)), index((0, 4)), index((1, 0))),
        "run.json": json.dumps({"mapFile": "run.map", "agentFile": "run.agents", "teamSize": 3,
                                "taskFile": "run.tasks", "numTasksReveal": 1}),
    }
    steps = [[index(robot), index(package)] + [index(c) for still in LIFELONG_STILL for c in (still, None)]
             for robot, package in zip(LIFELONG_ROBOT_0, LIFELONG_PACKAGE_0)]
    files["run.log"] = json.dumps({"lifelong": 1, "height": LIFELONG_ROWS, "width": LIFELONG_COLS, "robots": 3,
                                   "steps": steps, "events": LIFELONG_EVENTS,
                                   "figures": {"tasks_finished": 2, "tasks_skipped": 0}})
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return os.path.join(folder, "run.json"), os.path.join(folder, "run.log")


READ_LIFELONG = """(() => {
  const text = (id) => document.getElementById(id).textContent;
  const legend = document.getElementById('legend').getBoundingClientRect();
  const frame = document.getElementById('frame').getBoundingClientRect();
  return {
    finished: text('finished'), info: text('info'), verdict: text('verdict'),
    follow: document.getElementById('follow').checked, heat: document.getElementById('heat').checked,
    chart: Object.assign({}, document.getElementById('chart').dataset),
    legend: text('legend'), legendOpen: document.getElementById('legend').open, legendInFrame: legend.width > 0 && legend.left >= frame.left &&
      legend.bottom <= frame.bottom && legend.top >= frame.top,
  };
})()"""


def lifelong_at(step):
    """Where robots 0, 1 and 2 and robot 0's package stand at `step`."""
    return [LIFELONG_ROBOT_0[step]] + LIFELONG_STILL, LIFELONG_PACKAGE_0[step]


def finished_at(step):
    return sum(1 for e in LIFELONG_EVENTS if e[1] in ("visited", "delivered") and e[0] <= step)


def check_lifelong_drawn(browser, step, where):
    """The step shown, the count of tasks finished, and each robot and the
    package in view in its colour on its cell."""
    where = "%s, step %d" % (where, step)
    page = check_step(browser, None, step, where)
    extra = browser.evaluate(READ_LIFELONG)
    want = "tasks finished %d of 2" % finished_at(step)
    check(extra["finished"] == want, "%s: the count reads %r, not %r" % (where, extra["finished"], want))
    robots, package = lifelong_at(step)
    spot = 0.26 if page["scale"] >= 10 else 0.5
    wants = [(on_canvas(page, row + spot, col + 0.5), robot_colour(r), "robot %d" % r)
             for r, (row, col) in enumerate(robots)]
    if package is not None:
        wants.append((on_canvas(page, package[0] + 0.5, package[1] + 0.5), package_colour(0), "the package of robot 0"))
    wants = [w for w in wants if in_view(page, w[0])]
    for (point, colour, what), seen in zip(wants, pixels(browser, [w[0] for w in wants])):
        check(near(seen, colour), "%s: %s drawn %s at %s, not %s" % (where, what, seen, point, colour))
    return page, extra


def type_into(browser, element_id, text):
    browser.evaluate("(() => { const box = document.getElementById('%s'); box.focus(); box.value = ''; })()"
                     % element_id)
    browser.command("Input.insertText", {"text": text})
    browser.press("Enter", "Enter", 13, "\r")


def check_lifelong(browser, viewer, work):
    """A lifelong page plays its log step by step; a robot is found by number
    and followed, the heat map shows where robots on a task waited up to the
    step shown, and the count of tasks finished moves at the visit and at the
    delivery."""
    problem, log = write_lifelong(work)
    page_path = os.path.join(work, "lifelong.html")
    run = subprocess.run([viewer, "--lifelong", problem, log, "-o", page_path], capture_output=True, text=True)
    check(run.returncode == 0, "the viewer failed on the lifelong log: %s" % run.stderr)
    url = "file://" + page_path
    browser.navigate(url)
    where = "lifelong"
    page, extra = check_lifelong_drawn(browser, 0, where + ", opened")
    check(page["verdict"] == "valid: 30 steps, 2 tasks finished, 0 skipped", "%s: %r" % (where, page["verdict"]))
    check(page["external"] == 0, "%s: %d elements refer to other files" % (where, page["external"]))
    check(extra["chart"] == {"window": "10", "counts": "1 1 0"}, "%s: the chart holds %s" % (where, extra["chart"]))
    check(extra["legendInFrame"] and "robot" in extra["legend"] and "waits" in extra["legend"],
          "%s: the legend %r" % (where, extra["legend"]))
    summary = browser.evaluate("(() => { const r = document.querySelector('#legend summary').getBoundingClientRect();"
                               " return [r.left + 10, r.top + r.height / 2]; })()")
    browser.click(*summary)
    check(not browser.evaluate(READ_LIFELONG)["legendOpen"], "%s: a click on the legend left it open" % where)
    check(read_page(browser)["board"]["selected"] == "", "%s: a click on the legend selected a robot" % where)
    browser.click(*browser.evaluate("(() => { const r = document.querySelector('#legend summary')"
                                    ".getBoundingClientRect(); return [r.left + 10, r.top + r.height / 2]; })()"))
    check(browser.evaluate(READ_LIFELONG)["legendOpen"], "%s: a second click left the legend folded" % where)
    fitted = page["scale"]
    check(fitted < 12, "%s: fitted, a cell is %s pixels" % (where, fitted))

    # Every step of the log, drawn where the log has it; the count moves at
    # the visit (step 1) and at the delivery (step 11), and the delivered
    # package leaves the map.
    for step in range(1, len(LIFELONG_ROBOT_0)):
        browser.press(*RIGHT)
        check_lifelong_drawn(browser, step, where + ", stepped")
    browser.press(*HOME)
    browser.evaluate("location.hash = '#step=10'")
    browser.settle()
    check(browser.evaluate(READ_LIFELONG)["finished"] == "tasks finished 1 of 2", "%s: before the delivery" % where)
    browser.press(*RIGHT)
    check(browser.evaluate(READ_LIFELONG)["finished"] == "tasks finished 2 of 2", "%s: at the delivery" % where)

    # Found by number: selected, zoomed in and centred.
    browser.press(*HOME)
    type_into(browser, "find", "2")
    page = read_page(browser)
    extra = browser.evaluate(READ_LIFELONG)
    check(page["board"]["selected"] == "2", "%s: finding 2 selected %r" % (where, page["board"]["selected"]))
    check(page["scale"] >= 16 - 1e-9, "%s: finding 2 left cells of %s pixels" % (where, page["scale"]))
    check(extra["info"] == "robot 2 at step 0: on (9, 99), no task", "%s: found, %r" % (where, extra["info"]))
    x, y = on_canvas(page, 9.5, 99.5)
    check(abs(x - page["canvas"][2] / 2) <= page["scale"] and abs(y - page["canvas"][3] / 2) <= page["scale"],
          "%s: robot 2 found at %s in a view of %s" % (where, (x, y), page["canvas"][2:]))
    check_lifelong_drawn(browser, 0, where + ", robot 2 found")
    type_into(browser, "find", "7")
    extra = browser.evaluate(READ_LIFELONG)
    check(read_page(browser)["board"]["selected"] == "", "%s: finding 7 kept a robot selected" % where)
    check(extra["info"] == "no robot 7: the robots are numbered 0 to 2", "%s: %r" % (where, extra["info"]))
    # Escape leaves the find box, which keeps the keys typed in it.
    browser.press(*ESCAPE)
    browser.press("f", "KeyF", 70, "f")
    extra = browser.evaluate(READ_LIFELONG)
    check(not extra["follow"] and read_page(browser)["board"]["follow"] == "off",
          "%s: f without a robot selected follows" % where)
    check(extra["info"].startswith("Select a robot to follow"), "%s: f alone, %r" % (where, extra["info"]))

    # Followed: robot 0 stays in the middle of the view while it moves.
    type_into(browser, "find", "0")
    click_control(browser, "follow")
    for step in range(0, 12):
        page, extra = check_lifelong_drawn(browser, step, where + ", following robot 0")
        check(page["board"]["follow"] == "on" and extra["follow"], "%s: not following at step %d" % (where, step))
        row, col = LIFELONG_ROBOT_0[step]
        x, y = on_canvas(page, row + 0.5, col + 0.5)
        check(abs(x - page["canvas"][2] / 2) < 1 and abs(y - page["canvas"][3] / 2) < 1,
              "%s: at step %d robot 0 is drawn at %s, not in the middle" % (where, step, (x, y)))
        if step == 10:
            check(extra["info"] == "robot 0 at step 10: on (0, 2), task 0 since step 2, its package on (0, 3), "
                                   "to (0, 4); followed", "%s: %r" % (where, extra["info"]))
        browser.press(*RIGHT)
    page = read_page(browser)
    browser.drag(*on_screen(page, 5.5, 5.5), 60, 40)
    page = read_page(browser)
    check(page["board"]["follow"] == "off" and not browser.evaluate(READ_LIFELONG)["follow"],
          "%s: a drag left the view following" % where)

    # The heat map counts the waits up to the step shown, however that step
    # is reached: robot 0 waits on (1, 2) on a task in steps 5, 6 and 7, the
    # only waits of a robot on a task, so the cell stays floor to step 4,
    # deepens at each of them and is deepest from step 7 on; (1, 0), where
    # robot 0 stood only while free, stays floor. The spots sit in a corner of
    # their cells, clear of a robot standing there.
    browser.press(*ZERO)
    browser.press(*ESCAPE)
    browser.press(*HOME)
    page = read_page(browser)
    spots = [on_canvas(page, 1.15, 2.15), on_canvas(page, 1.15, 0.15)]
    check(all(in_view(page, p) for p in spots), "%s: the heat map's cells are out of view" % where)
    before = pixels(browser, spots)
    check(near(before[0], FLOOR) and near(before[1], FLOOR), "%s: without the heat map %s" % (where, before))
    click_control(browser, "heat")
    heat = read_page(browser)["board"]["heat"]
    check(heat == "on", "%s: the heat map is %r" % (where, heat))
    for keys, step, waits in HEAT_STEPS:
        for key in keys:
            browser.press(*key)
        if not keys:
            browser.evaluate("location.hash = '#step=%d'" % step)
            browser.settle()
        shown = read_page(browser)["step"]
        check(shown == str(step), "%s: at step %s, not %d" % (where, shown, step))
        seen, want = pixels(browser, spots), heat_colour(waits, 3)
        check(near(seen[0], want) and near(seen[1], FLOOR), "%s: at step %d, after %d waits, the heat map shows %s, "
              "not %s" % (where, step, waits, seen, [want, FLOOR]))
    browser.press("h", "KeyH", 72, "h")
    check(read_page(browser)["board"]["heat"] == "off", "%s: h left the heat map on" % where)
    check(near(pixels(browser, spots[:1])[0], FLOOR), "%s: the heat map stayed drawn" % where)

    # A click on the chart goes to the step under it; playing reaches the end.
    left, top, width, height = browser.evaluate(
        "(() => { const r = document.getElementById('chart').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()")
    browser.click(left + width - 17, top + height / 2)
    check(int(read_page(browser)["step"]) >= 28, "%s: the chart's right end shows step %s"
          % (where, read_page(browser)["step"]))
    browser.press(*HOME)
    browser.press(*SPACE)
    wait_until(browser, lambda p: p["step"] == "30" and p["play"] == "Play", 30, "the lifelong page plays to its end")
    check_lifelong_drawn(browser, 30, where + ", played")


def logged_cells(log, steps):
    """The map's width and the cells of the steps named, from a log of
    pushplan-run (its header and step 0 on the first line, then a step a line)."""
    found = {}
    with open(log) as f:
        for step, line in enumerate(f):
            if step == 0:
                width = int(line[line.index('"width":') + 8:].split(",")[0])
            if step in steps:
                found[step] = [int(n) for n in line[line.rindex("[") + 1:line.index("]", line.rindex("["))].split(",")]
            if len(found) == len(steps):
                break
    return width, found


def measure_lifelong(browser, viewer, problem, log, work):
    """The page of a real run: its size, how long it takes to open and its
    frame rates, printed and never judged; finding, following and the heat map
    are exercised on it, and robots found by number stand where the log has them."""
    page_path = os.path.join(work, "measured.html")
    started = time.monotonic()
    run = subprocess.run([viewer, "--lifelong", problem, log, "-o", page_path], capture_output=True, text=True)
    check(run.returncode == 0, "the viewer failed on %s: %s" % (log, run.stderr))
    written = time.monotonic() - started
    started = time.monotonic()
    browser.navigate("file://" + page_path)
    opened = time.monotonic() - started
    loaded = browser.evaluate("performance.getEntriesByType('navigation')[0].loadEventEnd")
    robots = int(read_page(browser)["board"]["robots"])
    print("viewer_browser: %s: a page of %.1f MB from a log of %.1f MB, written in %.2f s; opened and drawn in %.2f s "
          "(load event at %.0f ms)" % (os.path.basename(log), os.path.getsize(page_path) / 1e6,
                                       os.path.getsize(log) / 1e6, written, opened, loaded))
    last = int(read_page(browser)["board"]["lastStep"])
    width, steps = logged_cells(log, {last // 3, last})
    for step, cells in sorted(steps.items()):
        browser.evaluate("location.hash = '#step=%d'" % step)
        browser.settle()
        for robot in range(0, robots, max(1, robots // 10)):
            type_into(browser, "find", str(robot))
            info = browser.evaluate(READ_LIFELONG)["info"]
            at = info[info.index(": on (") + 6:info.index(")")].split(", ")
            want = (cells[2 * robot] // width, cells[2 * robot] % width)
            check((int(at[0]), int(at[1])) == want, "%s: at step %d robot %d is shown on %s, the log has %s"
                  % (os.path.basename(log), step, robot, at, want))
    # Fitted again, since finding zoomed in.
    browser.press(*ESCAPE)
    browser.press(*ZERO)
    browser.press(*HOME)
    what = "%d robots, %s" % (robots, os.path.basename(log))
    browser.command("Performance.enable")

    def busy(name):
        # The share of the time the page's thread was at work while it played.
        metrics = lambda: {m["name"]: m["value"] for m in browser.command("Performance.getMetrics")["metrics"]}
        before = metrics()
        frame_rate(browser, name, seconds=3)
        after = metrics()
        print("viewer_browser: %s: the page's thread busy %.0f%% of the time" % (name, 100 * (
            after["TaskDuration"] - before["TaskDuration"]) / max(after["Timestamp"] - before["Timestamp"], 1e-9)))

    busy(what + ", the whole map, 4 steps/s")
    for _ in range(4):
        browser.press(*FASTER)
    browser.press(*HOME)
    busy(what + ", the whole map, 64 steps/s")
    browser.press(*HOME)
    type_into(browser, "find", str(robots // 2))
    click_control(browser, "follow")
    busy(what + ", following robot %d, 64 steps/s" % (robots // 2))
    browser.press(*HOME)
    click_control(browser, "heat")
    busy(what + ", following with the heat map, 64 steps/s")
    check(read_page(browser)["board"]["follow"] == "on", "%s: no longer following" % what)
    # The heat map of the whole map is added to and painted again at every step.
    browser.press(*ESCAPE)
    browser.press(*ZERO)
    browser.press(*HOME)
    busy(what + ", the whole map with the heat map, 64 steps/s")


def write_page(viewer, files, page_path, options=()):
    run = subprocess.run([viewer, files[0], files[1], "-o", page_path] + list(options),
                         capture_output=True, text=True)
    check(run.returncode == 0, "the viewer failed on %s: %s" % (files[1], run.stderr))


def main(argv):
    screenshot = None
    if "--screenshot" in argv:
        at = argv.index("--screenshot")
        screenshot = os.path.abspath(argv[at + 1])
        del argv[at:at + 2]
    measured = None
    if "--lifelong" in argv:
        at = argv.index("--lifelong")
        measured = [os.path.abspath(a) for a in argv[at + 1:at + 3]]
        del argv[at:at + 3]
    if len(argv) != 2:
        print(next(line for line in __doc__.splitlines() if line.startswith("usage:")), file=sys.stderr)
        return 2
    viewer, shared = argv
    bench = os.path.join(shared, "bench")
    work = tempfile.mkdtemp(prefix="viewer_browser_")
    browser = None
    try:
        written = {}
        for name, document in (("small_problem", SMALL_PROBLEM), ("small_plan", SMALL_PLAN),
                               ("colliding_plan", COLLIDING_PLAN)):
            written[name] = os.path.join(work, name + ".json")
            with open(written[name], "w") as f:
                json.dump(document, f)
        pages = {
            "small": (written["small_problem"], written["small_plan"]),
            "colliding": (written["small_problem"], written["colliding_plan"]),
            "medium": (os.path.join(bench, "suites", "medium", MEDIUM_NAME + ".json"),
                       os.path.join(bench, "expected", "medium", MEDIUM_NAME + ".out")),
            "fleet": (os.path.join(bench, "suites", "fleet", FLEET_NAME + ".json"),
                      os.path.join(bench, "witness", "fleet", FLEET_NAME + ".plan")),
        }
        urls, plans = {}, {}
        for name, files in pages.items():
            page = os.path.join(work, name + ".html")
            write_page(viewer, files, page)
            urls[name] = "file://" + page
            plans[name] = load_plan(*files)

        browser = Browser(os.path.join(work, "profile"))
        browser.open_page()
        exercise(browser, urls["small"], plans["small"], "hand-made plan")
        exercise(browser, urls["medium"], plans["medium"], "medium-suite plan")
        check_address(browser, viewer, urls["small"], plans["small"], pages["small"], work)
        check_speed(browser, urls["medium"], plans["medium"])
        check_zoom_and_pan(browser, urls["small"], plans["small"])
        check_selection(browser, urls["small"], plans["small"])
        check_violation(browser, urls["colliding"], plans["colliding"])
        check_without_plans(browser, viewer, work)
        check_fleet(browser, urls["fleet"], plans["fleet"], screenshot)
        check_lifelong(browser, viewer, work)
        if measured:
            measure_lifelong(browser, viewer, measured[0], measured[1], work)
    except CheckFailed as failure:
        print("viewer_browser: FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if browser is not None:
            browser.close()
        shutil.rmtree(work, ignore_errors=True)
    print("viewer_browser: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
