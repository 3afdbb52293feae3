#!/usr/bin/python3
"""Frame rate of the canvas in the real window while it is panned and zoomed.

Starts the real app under Xvfb through WebKitWebDriver (as the window tests do), measures an
empty canvas first, then makes 2,000 cards and 4,000 edges through the page's command bridge
and measures the canvas at fit-all, zoom 0.5 and zoom 1. In each phase the view is panned with
the middle button and zoomed with the wheel while the page counts requestAnimationFrame
callbacks; the mean frame rate and the 95th-percentile frame time are printed per phase.
The target is at least 55 fps in every phase.

Beside them it prints the machine's floor: the same page replaced by as many plain divs and
SVG paths, without the canvas library, panned by a transform set on every frame at the same
zooms. The floor draws every element in each frame; the canvas draws only what is in view, so
zoomed in it can run above the floor, while at fit-all, where every card is in view, the floor
is what the window's renderer allows a page of that size.

Each zoomed-in canvas phase is then measured once more with its cards, edges and edge labels laid out but
not painted (hidden by a style): the same pans and zooms, the same canvas library and page work,
without drawing the graph. What that run loses against the empty canvas is the page's own work
per moved frame; what the phase loses against it is the drawing.

Run by hand from the repository root after a build:
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \\
    /usr/bin/python3 bench/canvas_fps.py --app build/tessarin
"""
import argparse
import math
import os
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.actions.mouse_button import MouseButton  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

from canvas_support import ZOOM  # noqa: E402
from conftest import Driven  # noqa: E402

CARDS, EDGES, COLUMNS = 2000, 4000, 50

# Makes the graph through the bridge in one script run: cards on a grid, each joined to its
# right and lower neighbours, then to cards further on until there are enough edges.
MAKE_GRAPH = """
const [cards, edges, columns] = arguments;
const done = arguments[arguments.length - 1];
const call = (cmd, args) => window.__tessarinPost({cmd, args});
(async () => {
  const ids = [];
  for (let i = 0; i < cards; i++) {
    const r = await call("create_node", {input: {title: "Card " + i, x: (i % columns) * 260, y: Math.floor(i / columns) * 140}});
    if (!r.ok) throw new Error(r.error);
    ids.push(r.value.id);
  }
  let made = 0;
  const link = async (a, b) => {
    const r = await call("create_edge", {input: {sourceId: ids[a], targetId: ids[b], sourceHandle: "right", targetHandle: "left"}});
    if (!r.ok) throw new Error(r.error);
    made++;
  };
  for (let i = 0; i < cards && made < edges; i++) {
    if ((i + 1) % columns !== 0) await link(i, i + 1);
    if (i + columns < cards && made < edges) await link(i, i + columns);
  }
  for (let i = 0; made < edges; i++) await link(i % cards, (i * 7 + 3) % cards);
  return made;
})().then((n) => done(n), (e) => done("failed: " + e));
"""

START_FRAMES = """
window.__frames = [];
window.__counting = true;
const tick = (t) => { window.__frames.push(t); if (window.__counting) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
"""
STOP_FRAMES = "window.__counting = false; return window.__frames;"

# Hides (true) or shows again (false) the canvas's cards, edges and labels; they stay laid out.
UNPAINTED = """
let style = document.getElementById("bench-unpainted");
if (!style) {
  style = document.createElement("style");
  style.id = "bench-unpainted";
  style.textContent = ".react-flow__nodes, .react-flow__edges, .react-flow__edgelabel-renderer { visibility: hidden !important; }";
}
if (arguments[0]) document.head.appendChild(style); else style.remove();
"""

# The floor: the page's body replaced by plain cards on the same grid and one SVG path per edge.
PLAIN_SCENE = """
const [cards, edges, columns] = arguments;
document.body.innerHTML = "";
const view = document.createElement("div");
view.style.cssText = "position:absolute;left:0;top:0;transform-origin:0 0";
const at = (i) => [(i % columns) * 260, Math.floor(i / columns) * 140];
let html = "";
for (let i = 0; i < cards; i++) {
  const [x, y] = at(i);
  html += `<div style="position:absolute;transform:translate(${x}px,${y}px);width:200px;height:80px;` +
    `background:#2a2a2a;border:1px solid #444;color:#ddd;font-size:12px">Card ${i}</div>`;
}
for (let i = 0; i < edges; i++) {
  const [x1, y1] = at(i % cards), [x2, y2] = at((i * 7 + 3) % cards);
  html += `<svg style="position:absolute;overflow:visible"><path fill="none" stroke="#888" stroke-width="1.5" ` +
    `d="M${x1 + 200},${y1 + 40} C${x1 + 250},${y1 + 40} ${x2 - 50},${y2 + 40} ${x2},${y2 + 40}"/></svg>`;
}
view.innerHTML = html;
document.body.appendChild(view);
window.__plainView = view;
"""
# Pans the plain scene for a few seconds at one zoom, moving it on every frame; the frame times.
PLAIN_PAN = """
const [zoom, ms] = arguments;
const done = arguments[arguments.length - 1];
const view = window.__plainView, frames = [];
const tick = (t) => {
  frames.push(t);
  const k = (t - frames[0]) / 1000;
  view.style.transform = `translate(${-300 * Math.sin(k)}px,${-120 * Math.cos(k)}px) scale(${zoom})`;
  if (t - frames[0] < ms) requestAnimationFrame(tick); else done(frames);
};
requestAnimationFrame(tick);
"""


class Paths:
    def __init__(self, app, work):
        self.app, self.work = app, work


class Wheel:
    """WebKitWebDriver delivers each wheel action's delta minus the previous one's: keep a sum."""

    def __init__(self, driver):
        self.driver, self.total = driver, 0

    def turn(self, element, dy):
        self.total += dy
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_element(element), 0, self.total).perform()


def pane(driven):
    return driven.driver.find_element(By.CSS_SELECTOR, ".react-flow__pane")


def middle_pan(driven, dx, dy, steps=30, step_ms=33):
    """A middle-button drag from the canvas centre, in timed steps."""
    builder = ActionBuilder(driven.driver)
    builder.pointer_action.move_to(pane(driven))
    builder.pointer_action.pointer_down(MouseButton.MIDDLE)
    for _ in range(steps):
        builder.pointer_action.move_by(int(dx / steps), int(dy / steps))
        builder.pointer_action.pause(step_ms / 1000)
    builder.pointer_action.pointer_up(MouseButton.MIDDLE)
    builder.perform()


def measure(driven, wheel):
    """Pans back and forth and zooms out and in again, counting frames meanwhile."""
    driven.js(START_FRAMES)
    for dx, dy in ((300, 120), (-300, -120), (-200, 160), (200, -160)):
        middle_pan(driven, dx, dy)
    for dy in (120, 120, 120, -120, -120, -120):
        wheel.turn(pane(driven), dy)
        time.sleep(0.15)
    return rates(driven.js(STOP_FRAMES))


def rates(frames):
    """Mean fps and 95th-percentile frame time of a list of frame times."""
    gaps = sorted(b - a for a, b in zip(frames, frames[1:]))
    if not gaps:
        return 0.0, float("inf")
    fps = 1000 * len(gaps) / (frames[-1] - frames[0])
    p95 = gaps[min(len(gaps) - 1, math.ceil(0.95 * len(gaps)) - 1)]
    return fps, p95


def read_zoom(driven):
    """The view's zoom; WebKitWebDriver can fail to return a script's result while the page is slow
    to draw, so the read is tried again a few times."""
    for attempt in range(4):
        try:
            return driven.js(ZOOM)
        except WebDriverException:
            if attempt == 3:
                raise
            time.sleep(1)


def zoom_to(driven, wheel, target):
    """Wheel turns until the zoom is within 3 % of the target (the wheel zooms by 2^(-dy/500))."""
    for _ in range(8):
        zoom = read_zoom(driven)
        if abs(zoom / target - 1) < 0.03:
            return zoom
        wheel.turn(pane(driven), int(500 * math.log2(zoom / target)))
        time.sleep(0.6)
    return read_zoom(driven)


def phase(driven, wheel, results, name, unpainted=True):
    """One canvas phase as drawn, then with the graph not painted (not a target line)."""
    results.append((name, *measure(driven, wheel)))
    if not unpainted:
        return
    driven.js(UNPAINTED, True)
    time.sleep(0.5)
    results.append(("floor: unpainted, " + name.split(" (")[0], *measure(driven, wheel)))
    driven.js(UNPAINTED, False)
    time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", required=True, help="the tessarin binary")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="canvas-fps-")
    driven = Driven(Paths(os.path.abspath(args.app), work), "bench")
    results = []
    try:
        wheel = Wheel(driven.driver)
        driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 30)
        time.sleep(1)
        results.append(("empty canvas", *measure(driven, wheel)))
        driven.driver.set_script_timeout(600)
        made = driven.driver.execute_async_script(MAKE_GRAPH, CARDS, EDGES, COLUMNS)
        assert made == EDGES, made
        driven.js(PLAIN_SCENE, CARDS, EDGES, COLUMNS)
        time.sleep(2)
        for zoom in (0.1, 0.5, 1.0):
            frames = driven.driver.execute_async_script(PLAIN_PAN, zoom, 5000)
            results.append(("floor: plain, zoom %.2f" % zoom, *rates(frames)))
        driven.driver.refresh()
        count = driven.wait_js("return document.querySelectorAll('.react-flow__node').length;",
                               lambda n: n > 0, 60)
        time.sleep(2)
        wheel = Wheel(driven.driver)
        # Not at fit-all: the web process's memory grows while the whole map is panned, and a
        # second round there can take it past the engine's limit.
        phase(driven, wheel, results, "fit-all (%d cards drawn)" % count, unpainted=False)
        for target in (0.5, 1.0):
            zoom = zoom_to(driven, wheel, target)
            phase(driven, wheel, results, "zoom %.2f" % zoom)
    finally:
        driven.close()
    print("%-28s %8s %12s" % ("phase", "mean fps", "p95 frame ms"))
    for name, fps, p95 in results:
        print("%-28s %8.1f %12.1f" % (name, fps, p95))
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    slow = [name for name, fps, _ in results if fps < 55 and not name.startswith("floor")]
    print("target 55 fps in every phase: %s" % ("met" if not slow else "missed in " + ", ".join(slow)))


if __name__ == "__main__":
    main()
