#!/usr/bin/env python3
"""Opens pages of pushplan-view in headless chromium and checks what they draw
while they are stepped with the arrow keys, the slider and the play button.

usage: viewer_browser_test.py VIEWER SHARED_DIR [--screenshot PNG]

The browser is driven over its DevTools pipe (standard library only). With
--screenshot the medium-suite page is also captured at a middle step.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

MEDIUM_NAME = "empty-32-32_r10_p80_s425"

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
        self.events.clear()
        self.command("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise CheckFailed("script error: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def press(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.command("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                    "windowsVirtualKeyCode": key_code})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.command("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                      "clickCount": 1})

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


# What the page shows, read from its DOM.
READ_DRAWING = """(() => {
  const number = (el, name) => Number(el.getAttribute(name));
  const byRobot = (selector) => Array.from(document.querySelectorAll(selector))
      .sort((a, b) => number(a, 'data-robot') - number(b, 'data-robot'));
  return {
    step: document.getElementById('step').textContent,
    slider: document.getElementById('slider').value,
    boardStep: document.getElementById('board').getAttribute('data-step'),
    play: document.getElementById('play').textContent,
    verdict: document.getElementById('verdict').textContent,
    robots: byRobot('circle.robot').map(el => [number(el, 'data-row'), number(el, 'data-col'),
                                               number(el, 'cx'), number(el, 'cy')]),
    packages: byRobot('rect.package').map(el => [number(el, 'data-robot'), number(el, 'data-row'),
                                                 number(el, 'data-col'), number(el, 'x'), number(el, 'y')]),
    trails: byRobot('polyline.trail').map(el => [number(el, 'data-length'),
                                                 el.getAttribute('points').trim().split(/\\s+/).length]),
    goals: byRobot('rect.goal').map(el => [number(el, 'data-robot'), number(el, 'data-row'),
                                           number(el, 'data-col')]),
    external: document.querySelectorAll('[src], [href], link, iframe, img, object, embed').length,
  };
})()"""


class Plan:
    """The plan's robots as (robot cell, package cell) per step, and the tasks."""

    def __init__(self, problem, plan):
        self.tasks = problem["tasks"]
        results = plan["results"]
        self.paths = [[(tuple(s[0]), tuple(s[1])) for s in results[str(i)]] for i in range(len(self.tasks))]
        self.last = max(len(p) for p in self.paths) - 1

    def at(self, robot, step):
        path = self.paths[robot]
        return path[min(step, len(path) - 1)]

    def moves(self, robot, step):
        cells = [self.at(robot, t)[0] for t in range(min(step, len(self.paths[robot]) - 1) + 1)]
        return sum(1 for a, b in zip(cells, cells[1:]) if a != b)


def check_drawn(browser, plan, step, where):
    drawn = browser.evaluate(READ_DRAWING)
    label = "%s, step %d" % (where, step)
    check(drawn["step"] == str(step), "%s: the step number shows %r" % (label, drawn["step"]))
    check(drawn["slider"] == str(step), "%s: the slider stands at %r" % (label, drawn["slider"]))
    check(drawn["boardStep"] == str(step), "%s: the drawing is of step %r" % (label, drawn["boardStep"]))
    check(len(drawn["robots"]) == len(plan.tasks), "%s: %d robots drawn" % (label, len(drawn["robots"])))
    for robot, (row, col, cx, cy) in enumerate(drawn["robots"]):
        want = plan.at(robot, step)[0]
        check((row, col) == want, "%s: robot %d drawn on %s, plan has %s" % (label, robot, (row, col), want))
        check(abs(cx - (col + 0.5)) < 1e-9 and abs(cy - (row + 0.5)) < 1e-9,
              "%s: robot %d circle at %s, %s" % (label, robot, cx, cy))
    with_package = [i for i, task in enumerate(plan.tasks) if task.get("package") is not None]
    check([p[0] for p in drawn["packages"]] == with_package, "%s: packages drawn for robots %s"
          % (label, [p[0] for p in drawn["packages"]]))
    for robot, row, col, x, y in drawn["packages"]:
        want = plan.at(robot, step)[1]
        check((row, col) == want, "%s: package of robot %d drawn on %s, plan has %s"
              % (label, robot, (row, col), want))
        check(abs(x - (col + 0.2)) < 1e-9 and abs(y - (row + 0.2)) < 1e-9,
              "%s: package of robot %d at %s, %s" % (label, robot, x, y))
    for robot, (length, points) in enumerate(drawn["trails"]):
        want = plan.moves(robot, step)
        check(length == want and points == want + 1,
              "%s: trail of robot %d has length %d and %d points, plan moved %d times"
              % (label, robot, length, points, want))
    return drawn


def slider_point(browser, fraction):
    box = browser.evaluate("(() => { const r = document.getElementById('slider').getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()")
    left, top, width, height = box
    # Keep clear of the very ends, where the thumb's half width lies.
    inset = min(8.0, width / 4)
    return left + inset + (width - 2 * inset) * fraction, top + height / 2


def play_button_point(browser):
    left, top, width, height = browser.evaluate(
        "(() => { const r = document.getElementById('play').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()")
    return left + width / 2, top + height / 2


def wait_until(browser, predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        drawn = browser.evaluate(READ_DRAWING)
        if predicate(drawn):
            return drawn
        time.sleep(0.05)
    raise CheckFailed("timed out waiting until " + what)


def exercise(browser, url, plan, where):
    browser.navigate(url)
    drawn = check_drawn(browser, plan, 0, where + ", opened")
    check(drawn["verdict"].startswith("valid: "), "%s: verdict %r" % (where, drawn["verdict"]))
    check(drawn["play"] == "Play", "%s: the button reads %r" % (where, drawn["play"]))
    check(drawn["external"] == 0, "%s: %d elements refer to other files" % (where, drawn["external"]))
    goals = [(i, t["goal"][0], t["goal"][1]) for i, t in enumerate(plan.tasks) if t.get("package") is not None]
    check([tuple(g) for g in drawn["goals"]] == goals, "%s: goals drawn %s" % (where, drawn["goals"]))
    requests = [e["params"]["request"]["url"] for e in browser.events
                if e.get("method") == "Network.requestWillBeSent"]
    check(all(u == url for u in requests), "%s: the page fetched %s" % (where, requests))

    right, left = ("ArrowRight", "ArrowRight", 39), ("ArrowLeft", "ArrowLeft", 37)
    for _ in range(3):
        browser.press(*right)
    check_drawn(browser, plan, min(3, plan.last), where + ", three times right")
    browser.press(*left)
    check_drawn(browser, plan, min(3, plan.last) - 1, where + ", then left")
    browser.press("End", "End", 35)
    check_drawn(browser, plan, plan.last, where + ", End")
    browser.press(*right)
    check_drawn(browser, plan, plan.last, where + ", right at the end")
    browser.press("Home", "Home", 36)
    check_drawn(browser, plan, 0, where + ", Home")
    browser.press(*left)
    check_drawn(browser, plan, 0, where + ", left at the start")

    browser.click(*slider_point(browser, 1.0))
    check_drawn(browser, plan, plan.last, where + ", slider at its right end")
    browser.click(*slider_point(browser, 0.0))
    check_drawn(browser, plan, 0, where + ", slider at its left end")
    browser.click(*slider_point(browser, 0.5))
    middle = int(browser.evaluate(READ_DRAWING)["step"])
    check(abs(middle - plan.last / 2) <= max(1, plan.last / 8),
          "%s: the slider's middle shows step %d of %d" % (where, middle, plan.last))
    check_drawn(browser, plan, middle, where + ", slider in the middle")
    browser.press(*right)
    check_drawn(browser, plan, min(middle + 1, plan.last), where + ", right after the slider")

    browser.press("Home", "Home", 36)
    browser.click(*play_button_point(browser))
    drawn = wait_until(browser, lambda d: d["step"] != "0", 5, "playing leaves step 0")
    check(drawn["play"] == "Pause", "%s: while playing the button reads %r" % (where, drawn["play"]))
    browser.click(*play_button_point(browser))
    paused = browser.evaluate(READ_DRAWING)
    check(paused["play"] == "Play", "%s: after pausing the button reads %r" % (where, paused["play"]))
    time.sleep(0.8)
    check_drawn(browser, plan, int(paused["step"]), where + ", paused")
    browser.click(*play_button_point(browser))
    wait_until(browser, lambda d: d["step"] == str(plan.last) and d["play"] == "Play",
               plan.last * 0.25 + 10, "playing reaches the last step and stops")
    check_drawn(browser, plan, plan.last, where + ", played to the end")


def write_page(viewer, problem_path, plan_path, page_path):
    run = subprocess.run([viewer, problem_path, plan_path, "-o", page_path], capture_output=True, text=True)
    check(run.returncode == 0, "the viewer failed on %s: %s" % (plan_path, run.stderr))


def main(argv):
    screenshot = None
    if "--screenshot" in argv:
        at = argv.index("--screenshot")
        screenshot = argv[at + 1]
        del argv[at:at + 2]
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    viewer, shared = argv
    bench = os.path.join(shared, "bench")
    work = tempfile.mkdtemp(prefix="viewer_browser_")
    browser = None
    try:
        small_problem = os.path.join(work, "small_problem.json")
        small_plan = os.path.join(work, "small_plan.json")
        with open(small_problem, "w") as f:
            json.dump(SMALL_PROBLEM, f)
        with open(small_plan, "w") as f:
            json.dump(SMALL_PLAN, f)
        medium_problem = os.path.join(bench, "suites", "medium", MEDIUM_NAME + ".json")
        medium_plan = os.path.join(bench, "expected", "medium", MEDIUM_NAME + ".out")
        pages = [("hand-made plan", small_problem, small_plan), ("medium-suite plan", medium_problem, medium_plan)]

        browser = Browser(os.path.join(work, "profile"))
        browser.open_page()
        for where, problem_path, plan_path in pages:
            page = os.path.join(work, os.path.basename(plan_path) + ".html")
            write_page(viewer, problem_path, plan_path, page)
            with open(problem_path) as f:
                problem = json.load(f)
            with open(plan_path) as f:
                plan = Plan(problem, json.load(f))
            exercise(browser, "file://" + page, plan, where)
            if screenshot and problem_path == medium_problem:
                browser.click(*slider_point(browser, 0.5))
                width, height = browser.evaluate(
                    "(() => { const board = document.getElementById('board').getBoundingClientRect();"
                    " const controls = document.getElementById('controls').getBoundingClientRect();"
                    " return [Math.max(board.right, controls.right) + 16, board.bottom + 16]; })()")
                clip = {"x": 0, "y": 0, "width": min(width, 1000), "height": min(height, 1000), "scale": 1}
                shot = browser.command("Page.captureScreenshot", {"format": "png", "clip": clip})
                with open(screenshot, "wb") as f:
                    f.write(base64.b64decode(shot["data"]))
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
