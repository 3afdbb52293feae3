#!/usr/bin/python3
"""Frame rate of the canvas in the real window while it is panned and zoomed at a hand's pace.

Starts the real app under Xvfb through WebKitWebDriver (as the window tests do), once per round,
and measures an empty canvas first. A round then makes its graph through the app's local API
(cards on a grid in batches through POST /api/nodes/batch, each joined to its right and lower
neighbours and further cards through POST /api/edges/batch, while the window shows a blank page),
opens the interface again and measures the canvas:
- 2,000 cards and 4,000 edges: fit-all, the crossing, a change through the API, zoom 0.5 and zoom 1;
- 10,000 cards and 20,000 edges: fit-all, the crossing and a change through the API.
Every pan and wheel turn is driven as a hand drives it: real X pointer events sent through XTEST
(xdotool, tests/e2e/x_pointer.py), 30 pointer moves a second, a middle-button drag of 300 px
taking one second and a wheel turn being notches 33 ms apart. In a pan-and-zoom phase the view is
dragged four times with the middle button and zoomed out and in by three notches twice while the
page counts requestAnimationFrame callbacks; in a crossing the wheel zooms from fit-all in to zoom
1 and back out to fit-all in four turns each way, passing the zoom where cards change their level
of detail. Each phase prints its mean frame rate, its 95th-percentile and longest frame, and the
peak resident memory of the app's web process (VmRSS of the WebKitWebProcess below the app,
sampled every 0.2 s) while it ran; the empty canvas of the same run is printed beside every target.
The web process's memory is also read before the round's first pan and a minute after its last; the
page's frames are counted through that minute without input, whose longest frame shows a stall meanwhile.

The change phase, at fit-all: one card created through POST /api/nodes, recoloured through PATCH
/api/nodes/{id} and deleted through DELETE /api/nodes/{id}, each step waiting until the drawn
layer shows it (the layer's data-cards count of painted cards for the new and the deleted card,
its data-paints counter of shown repaints for the colour, watched in the page); it prints the time
from the request to the layer showing it and the page's longest frame meanwhile.

Targets: with 2,000 cards at least 55 fps mean at fit-all, zoom 0.5 and zoom 1; with 10,000 at
least 50 fps at fit-all; the longest frame of a crossing at most 250 ms; the web process's resident
memory while 10,000 cards are panned at most 1.5 GB, and a minute after the pans end within 10 %
of what it was before them; a change through the API on the drawn layer within 150 ms, with no
frame longer than 50 ms meanwhile.

Information lines, not targets (the 2,000 round):
- The machine's floor: the page replaced by as many plain divs and SVG paths, without the canvas
  library, panned by a transform set on every frame at the same zooms. The floor draws every
  element in each frame; the canvas draws only what is in view, so zoomed in it can run above the
  floor, while at fit-all, where every card is in view, the floor is what the window's renderer
  allows a page of that size.
- Each zoomed-in phase once more with its cards, edges, labels and drawn layer laid out but not
  painted (hidden by a style): the same pans and zooms, the same canvas library and page work,
  without drawing the graph. What that run loses against the empty canvas is the page's own work
  per moved frame; what the phase loses against it is the drawing.
- Every round: fit-all once more through the old, slow WebDriver input (each of a drag's 30 moves
  a WebDriver move of its default 250 ms plus a 33 ms pause, 35 px a second; wheel turns through
  WebDriver's wheel), last, since WebDriver's middle-button release leaves the page thinking the
  button is still down.

A page that is slow to answer is waited for within bounds: a phase stops panning after its time
budget, a driver call gives up after two minutes, and a round whose page stops answering prints
what it measured and its remaining phases as not measured.

Run by hand from the repository root after a build:
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \\
    /usr/bin/python3 bench/canvas_fps.py --app build/tessarin [--rounds 2000,10000] \\
    [--phases change --change-runs 3 --marks 2]
`--phases` runs only the phases named (the targets of the others print as not measured); the
probe phase (zoom 0.5 with the edges, the cards, the card handles or the edge labels and arrows
hidden in turn) runs only when named, e.g. `--phases probe`. `--marks N` prints under each change the page's
named timings (web/src/util/timed.ts) of at least N ms from its request on.
"""
import argparse
import json
import math
import os
import signal
import sys
import tempfile
import threading
import time
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.actions.mouse_button import MouseButton  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.remote.remote_connection import RemoteConnection  # noqa: E402
from urllib3.exceptions import HTTPError  # noqa: E402

import support  # noqa: E402
from canvas_support import ZOOM  # noqa: E402
from conftest import Driven  # noqa: E402
from x_pointer import MIDDLE, XPointer  # noqa: E402

# cards: (edges, columns of the grid, seconds the map may take to be drawn, whether the round measures
# the floors and zoom 0.5 and 1)
ROUNDS = {2000: (4000, 50, 60, True), 10000: (20000, 100, 240, False)}
# The phases a round can run, in their order: the empty canvas, the floors, fit-all, the crossing,
# the change through the API, zoom 0.5 and 1, the memory a minute after, the unpainted floors and
# the slow WebDriver input.
PHASES = ("empty", "floor", "fit-all", "crossing", "change", "zoom", "settle", "unpainted", "slow", "probe")
# Cards and edges per POST: 5,000 edges stay well under the API's 2 MiB body cap.
BATCH = 5000
# Seconds a pan-and-zoom phase keeps panning, and a driver call may take, on a slow page.
PHASE_BUDGET, CALL_TIMEOUT = 90, 120
CROSSING_TURNS = 4
# The zoom factor of one wheel notch: this engine delivers a notch as deltaY 93, the canvas zooms
# by 2^(-deltaY / 500).
NOTCH = 2 ** (93 / 500)
# Seconds after the last pan at which the web process's memory is read again.
SETTLE_S = 60
# Seconds a change through the API may take to reach the drawn layer before the step gives up.
CHANGE_LIMIT = 30
# A failed driver call: the page did not answer (WebDriver error) or not in time (client timeout).
NO_ANSWER = (WebDriverException, HTTPError, OSError)

# The map is drawn when a card element exists or the canvas's drawn layer reports painted cards.
MAP_DRAWN = """
return !!document.querySelector('.react-flow__node .node-card') ||
  [...document.querySelectorAll('canvas.compact-layer[data-cards]')].some((c) => Number(c.dataset.cards) > 0);
"""
# [card elements, cards on the drawn layer]
CARDS_SHOWN = """
const layer = [...document.querySelectorAll('canvas.compact-layer[data-cards]')]
  .reduce((n, c) => n + (Number(c.dataset.cards) || 0), 0);
return [document.querySelectorAll('.react-flow__node .node-card').length, layer];
"""

START_FRAMES = """
window.__frames = [];
window.__counting = true;
// The time each callback runs, not the frame's timestamp, which can be that of the last frame drawn before.
const tick = () => { window.__frames.push(performance.now()); if (window.__counting) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
"""
# Answers after the next frame, so a frame that ends a long stall is counted.
STOP_FRAMES = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => { window.__counting = false; done(window.__frames); });
"""

# Hides (true) or shows again (false) the canvas's cards, edges, labels and drawn layer; they stay laid out.
UNPAINTED = """
let style = document.getElementById("bench-unpainted");
if (!style) {
  style = document.createElement("style");
  style.id = "bench-unpainted";
  // The canvas library writes visibility on each measured card's element, so the cards are named too.
  style.textContent = ".react-flow__nodes, .react-flow__node, .react-flow__edges, .react-flow__edgelabel-renderer," +
    " canvas.compact-layer" +
    " { visibility: hidden !important; }";
}
if (arguments[0]) document.head.appendChild(style); else style.remove();
"""

# The probe (an information phase, only when named): at zoom 0.5, the same pans with one part of the
# graph hidden by a style at a time, to see which part costs the frames.
PROBES = (
    ("nothing", ""),
    ("edges", ".react-flow__edges, .react-flow__edgelabel-renderer"),
    ("cards", ".react-flow__node"),
    ("card handles", ".react-flow__handle"),
    ("edge labels and arrows", ".react-flow__edgelabel-renderer, .edge-label-box, .react-flow__edge polygon"),
)
PROBE_STYLE = """
let style = document.getElementById("bench-probe");
if (!style) {
  style = document.createElement("style");
  style.id = "bench-probe";
  document.head.appendChild(style);
}
style.textContent = arguments[0] ? arguments[0] + " { visibility: hidden !important; }" : "";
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


class WebMemory:
    """Resident memory of the app's web process, sampled by a thread for the whole round: the peak
    of each phase, between start and stop. Where the app has more than one web process below it,
    the largest counts. The machine is shared, so a web process past GUARD_MIB is ended (by its id)
    before the system runs out of memory; the round then fails and says so."""

    GUARD_MIB = 4096

    def __init__(self, root_pid):
        self.root_pid, self.peak_kb, self.ended_at_mib = root_pid, 0, None
        self.running = True
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def web_processes(self):
        found = []
        for pid in support.descendants(self.root_pid):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    if os.path.basename(f.read().split(b"\0")[0]) == b"WebKitWebProcess":
                        found.append(pid)
            except OSError:
                pass
        return found

    @staticmethod
    def resident_kb(pid):
        try:
            with open("/proc/%d/status" % pid) as f:
                return next((int(line.split()[1]) for line in f if line.startswith("VmRSS:")), 0)
        except OSError:
            return 0

    def _sample(self):
        while self.running:
            for pid in self.web_processes():
                kb = self.resident_kb(pid)
                self.peak_kb = max(self.peak_kb, kb)
                if kb > self.GUARD_MIB * 1024:
                    os.kill(pid, signal.SIGKILL)
                    self.ended_at_mib = kb / 1024
            time.sleep(0.2)

    def start(self):
        self.peak_kb = 0

    def now(self):
        """The web process's resident memory now, in MiB."""
        return max((self.resident_kb(pid) for pid in self.web_processes()), default=0) / 1024

    def stop(self):
        """The peak in MiB since start."""
        return self.peak_kb / 1024

    def close(self):
        self.running = False
        self.thread.join()


class Phase:
    """One measured phase: mean fps, 95th-percentile and longest frame (ms), peak web process MiB."""

    def __init__(self, name, frames, memory_mib=None, note=""):
        self.name, self.memory_mib, self.note = name, memory_mib, note
        gaps = sorted(b - a for a, b in zip(frames, frames[1:]))
        if not gaps:
            self.fps, self.p95, self.longest = 0.0, float("inf"), float("inf")
            return
        self.fps = 1000 * len(gaps) / (frames[-1] - frames[0])
        self.p95 = gaps[min(len(gaps) - 1, math.ceil(0.95 * len(gaps)) - 1)]
        self.longest = gaps[-1]


def pane(driven):
    return driven.driver.find_element(By.CSS_SELECTOR, ".react-flow__pane")


def retried(call, tries=4):
    """A driver call's answer; WebKitWebDriver can fail to return one while the page is slow to
    draw, so it is asked again a few times."""
    for attempt in range(tries):
        try:
            return call()
        except NO_ANSWER:
            if attempt == tries - 1:
                raise
            time.sleep(1)


def answer(driven, script, *args):
    return retried(lambda: driven.js(script, *args))


def read_zoom(driven):
    return answer(driven, ZOOM)


def stop_frames(driven):
    return retried(lambda: driven.driver.execute_async_script(STOP_FRAMES), 3)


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


def sampled(memory, name, run):
    """Runs a phase with the web process's memory sampled: the phase with its peak."""
    memory.start()
    frames, note = run()
    return Phase(name, frames, memory.stop(), note)


def pane_centre(driven):
    """The pane's centre in the page's client coordinates."""
    return answer(driven, "const r = document.querySelector('.react-flow__pane').getBoundingClientRect();"
                          "return [r.left + r.width / 2, r.top + r.height / 2];")


PANS = ((300, 120), (-300, -120), (-200, 160), (200, -160))


def moved(driven, memory, name, steps):
    """Runs the steps of a pan-and-zoom phase, counting frames meanwhile; stops early once the
    phase's budget is spent."""
    def run():
        deadline = time.time() + PHASE_BUDGET
        driven.js(START_FRAMES)
        done = 0
        for step in steps:
            if time.time() > deadline:
                break
            step()
            done += 1
        note = "" if done == len(steps) else "budget spent after %d of %d moves" % (done, len(steps))
        return stop_frames(driven), note
    return sampled(memory, name, run)


def measure(driven, pointer, memory, name):
    """Pans back and forth with the middle button and zooms out and in again with the wheel, real X
    events at a hand's pace."""
    x, y = pane_centre(driven)
    steps = [lambda d=d: pointer.drag(x, y, *d, steps=30, button=MIDDLE) for d in PANS]
    steps += [lambda n=n: (pointer.wheel(x, y, n), time.sleep(0.15)) for n in (3, -3, 3, -3)]
    return moved(driven, memory, name, steps)


def slow_measure(driven, wheel, memory, name):
    """The same pans through WebDriver's own moves (250 ms each, the old input) and wheel turns
    through WebDriver's wheel, for comparison."""
    steps = [lambda d=d: middle_pan(driven, *d) for d in PANS]
    steps += [lambda dy=dy: (wheel.turn(pane(driven), dy), time.sleep(0.15)) for dy in (120, 120, 120, -120, -120, -120)]
    return moved(driven, memory, name, steps)


def crossing(driven, pointer, memory, name, low):
    """From zoom `low` the wheel zooms in to zoom 1 and back out to `low` in a few turns each way
    (notches 33 ms apart, 0.3 s between turns), frames counted meanwhile and until a second after
    the last turn."""
    def run():
        notches = max(1, round(math.log(1 / low) / math.log(NOTCH) / CROSSING_TURNS))
        x, y = pane_centre(driven)
        driven.js(START_FRAMES)
        for sign in (-1, 1):
            for _ in range(CROSSING_TURNS):
                pointer.wheel(x, y, sign * notches)
                time.sleep(0.3)
        time.sleep(1)
        frames = stop_frames(driven)
        time.sleep(2)
        elements, _ = answer(driven, CARDS_SHOWN)
        return frames, "ended at zoom %.2f, %d card elements 3 s after the last turn" % (read_zoom(driven), elements)
    return sampled(memory, name, run)


# Records each change of the drawn layer's painted-card count and repaint counter, with the wall
# clock's time, so a change can be timed from the moment its request was sent.
WATCH_LAYER = """
window.__layer = [];
const layer = document.querySelector('canvas.compact-layer');
const note = () => window.__layer.push([Date.now(), Number(layer.dataset.cards), Number(layer.dataset.paints)]);
note();
if (window.__layerWatch) window.__layerWatch.disconnect();
window.__layerWatch = new MutationObserver(note);
window.__layerWatch.observe(layer, {attributes: true, attributeFilter: ['data-cards', 'data-paints']});
"""
LAYER_LOG = "return window.__layer.splice(0);"
# A frame counter of its own for one change: the longest gap between frames since it started (ms).
CHANGE_FRAMES = """
const run = window.__changeRun = (window.__changeRun || 0) + 1;
window.__changeLongest = 0;
let last = null;
const tick = () => {
  const t = performance.now();
  if (window.__changeRun !== run) return;
  if (last !== null) window.__changeLongest = Math.max(window.__changeLongest, t - last);
  last = t;
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
"""
CHANGE_LONGEST = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => { window.__changeRun += 1; done(window.__changeLongest); });
"""


class Change:
    """One change through the API: ms from its request to the drawn layer showing it, the longest
    frame meanwhile (ms)."""

    def __init__(self, name, after_ms, longest_ms, marks=()):
        self.name, self.after_ms, self.longest_ms, self.marks = name, after_ms, longest_ms, marks


# The canvas point at the centre of the view.
VIEW_CENTRE = """
const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/
  .exec(document.querySelector('.react-flow__viewport').style.transform);
const r = document.querySelector('.react-flow__pane').getBoundingClientRect();
return [(r.width / 2 - Number(m[1])) / Number(m[3]), (r.height / 2 - Number(m[2])) / Number(m[3])];
"""


# The page's named timings (User Timing measures) from a page time on that last at least so long.
CHANGE_MARKS = """
const [since, least] = arguments;
const marks = performance.getEntriesByType('measure').filter((m) => m.startTime >= since && m.duration >= least)
  .map((m) => [m.name, m.startTime - since, m.duration]);
performance.clearMeasures();
return marks;
"""


def api_changes(driven, marks=None):
    """At the view as it is: one card created, recoloured and deleted through the API, each step
    timed until the drawn layer shows it. With `marks` (ms), each Change also holds the page's
    timings that long meanwhile."""
    answer(driven, WATCH_LAYER)
    state = {"cards": answer(driven, LAYER_LOG)[-1][1], "paints": None}
    # The new card goes between the grid's cards nearest the view's centre, so the layer paints it.
    x, y = answer(driven, VIEW_CENTRE)
    place = {"title": "Bench change", "x": math.floor(x / 260) * 260 + 210, "y": math.floor(y / 140) * 140 + 90}

    def step(name, method, path, body, shown):
        answer(driven, LAYER_LOG)
        driven.js(CHANGE_FRAMES)
        since = answer(driven, "performance.clearMeasures(); return performance.now();")
        sent = time.time() * 1000
        status, text = driven.api.request(method, path, None if body is None else json.dumps(body))
        assert status in (200, 201, 204), (name, status, text[:300])
        seen = None
        while seen is None and time.time() * 1000 - sent < CHANGE_LIMIT * 1000:
            seen = next((r for r in answer(driven, LAYER_LOG) if shown(r)), None)
            if seen is None:
                time.sleep(0.01)
        longest = retried(lambda: driven.driver.execute_async_script(CHANGE_LONGEST), 3)
        timings = [] if marks is None else answer(driven, CHANGE_MARKS, since, marks)
        if seen is None:
            return Change(name, float("inf"), longest, timings), text
        state["cards"], state["paints"] = seen[1], seen[2]
        return Change(name, seen[0] - sent, longest, timings), text

    before = state["cards"]
    made, text = step("created", "POST", "/api/nodes", place, lambda r: r[1] == before + 1)
    node = json.loads(text)
    time.sleep(1)
    paints = answer(driven, "return Number(document.querySelector('canvas.compact-layer').dataset.paints);")
    coloured, _ = step("recoloured", "PATCH", "/api/nodes/" + node["id"], {"color": "#e5534b"},
                       lambda r: r[2] > paints)
    time.sleep(1)
    gone, _ = step("deleted", "DELETE", "/api/nodes/" + node["id"], None, lambda r: r[1] == before)
    return [made, coloured, gone]


def zoom_to(driven, wheel, target):
    """Wheel turns until the zoom is within 3 % of the target (the wheel zooms by 2^(-dy/500))."""
    for _ in range(8):
        zoom = read_zoom(driven)
        if abs(zoom / target - 1) < 0.03:
            return zoom
        wheel.turn(pane(driven), int(500 * math.log2(zoom / target)))
        time.sleep(0.6)
    return read_zoom(driven)


def make_graph(api, cards, edges, columns):
    """Cards on the grid and edges between them through the local API's batch routes: each card
    joined to its right and lower neighbours, then to cards further on until there are enough."""
    ids = []
    for first in range(0, cards, BATCH):
        body = [{"title": "Card %d" % i, "x": (i % columns) * 260, "y": i // columns * 140}
                for i in range(first, min(cards, first + BATCH))]
        status, answer_body = api.request("POST", "/api/nodes/batch", json.dumps(body))
        assert status == 201, (status, answer_body[:300])
        ids += [node["id"] for node in json.loads(answer_body)]
    pairs = []
    for i in range(cards):
        if (i + 1) % columns != 0:
            pairs.append((i, i + 1))
        if i + columns < cards:
            pairs.append((i, i + columns))
    pairs = pairs[:edges]
    pairs += [(i % cards, (i * 7 + 3) % cards) for i in range(edges - len(pairs))]
    for first in range(0, edges, BATCH):
        body = [{"sourceId": ids[a], "targetId": ids[b], "sourceHandle": "right", "targetHandle": "left"}
                for a, b in pairs[first:first + BATCH]]
        status, answer_body = api.request("POST", "/api/edges/batch", json.dumps(body))
        assert status == 201, (status, answer_body[:300])
    return len(ids), len(pairs)


class Round:
    """One app start: its empty canvas, then its graph's phases. `phases` maps a key to a Phase;
    `failure` says why the round ended early."""

    def __init__(self, cards, phases=PHASES):
        self.cards, self.wanted = cards, phases
        self.edges, self.columns, self.draw_limit, self.zoomed_in = ROUNDS[cards]
        self.phases, self.order, self.notes, self.failure = {}, [], [], None
        # The web process's memory (MiB) before the first pan with the map and a minute after the last.
        self.memory_before, self.memory_after = None, None
        self.changes = []
        # How many times the change phase runs its three changes, and the least page timing it prints (ms).
        self.change_runs, self.marks = 1, None

    def add(self, key, phase):
        self.phases[key] = phase
        self.order.append(key)

    def run(self, app, work):
        driven = Driven(Paths(app, work), "bench-%d" % self.cards)
        memory = WebMemory(driven.service.pid)
        try:
            self._phases(driven, memory)
        except Exception as e:  # a round that fails still prints what it measured
            traceback.print_exc()
            self.failure = "%s %s; web process peak %.0f MiB in the failed step" % (
                type(e).__name__, str(e).strip().split("\n")[0][:160], memory.stop())
            if memory.ended_at_mib:
                self.failure += "; the web process was ended at %.0f MiB" % memory.ended_at_mib
            elif not memory.web_processes():
                self.failure += "; no web process runs"
        finally:
            memory.close()
            driven.close()

    def _phases(self, driven, memory):
        driver = driven.driver
        wanted = self.wanted
        wheel = Wheel(driver)
        driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 30)
        time.sleep(1)
        pointer = XPointer(driven)
        if "empty" in wanted:
            self.add("empty", measure(driven, pointer, memory, "empty canvas"))
            low = zoom_to(driven, wheel, 0.1)
            self.add("empty crossing",
                     crossing(driven, pointer, memory, "empty canvas, crossing from %.2f" % low, low))
        page = driver.current_url
        driver.get("about:blank")  # no page renders the graph while it is made
        made = make_graph(driven.api, self.cards, self.edges, self.columns)
        assert made == (self.cards, self.edges), made
        driver.set_script_timeout(CALL_TIMEOUT)
        if self.zoomed_in and "floor" in wanted:
            driven.js(PLAIN_SCENE, self.cards, self.edges, self.columns)
            time.sleep(2)
            for zoom in (0.1, 0.5, 1.0):
                frames = driver.execute_async_script(PLAIN_PAN, zoom, 5000)
                self.add("plain %.1f" % zoom, Phase("floor: plain, zoom %.2f" % zoom, frames))
        opened = time.time()
        driver.get(page)
        while not self._drawn(driven):
            assert time.time() - opened < self.draw_limit, "the map was not drawn in %d s" % self.draw_limit
            time.sleep(0.5)
        drawn_after = time.time() - opened
        time.sleep(2)
        wheel = Wheel(driver)
        fit = read_zoom(driven)
        elements, layer = answer(driven, CARDS_SHOWN)
        self.memory_before = memory.now()
        self.notes = ["map drawn %.1f s after the page was opened; at fit-all %d card elements, %d cards on"
                      " the drawn layer" % (drawn_after, elements, layer)]
        if "fit-all" in wanted:
            self.add("fit-all", measure(driven, pointer, memory, "fit-all (zoom %.2f)" % fit))
            zoom_to(driven, wheel, fit)
        if "crossing" in wanted:
            self.add("crossing", crossing(driven, pointer, memory, "crossing from fit-all (%.2f)" % fit, fit))
            zoom_to(driven, wheel, fit)
        if "change" in wanted:
            time.sleep(1)
            for _ in range(self.change_runs):
                self.changes += api_changes(driven, self.marks)
        if self.zoomed_in and "zoom" in wanted:
            for target in (0.5, 1.0):
                zoom = zoom_to(driven, wheel, target)
                self.add("zoom %.1f" % target, measure(driven, pointer, memory, "zoom %.2f" % zoom))
        if "settle" in wanted:
            # The page's frames go on being counted while nothing moves: a stall of the web process
            # once the window is idle (its collection) shows as the longest frame.
            driven.js(START_FRAMES)
            memory.start()
            time.sleep(SETTLE_S)
            self.memory_after = memory.now()
            self.add("settle", Phase("a minute without input", stop_frames(driven), memory.stop()))
        if self.zoomed_in and "unpainted" in wanted:
            # The unpainted rounds come after the targets: after the style that hides the graph has been
            # on and off, the engine's web process can grow without bound on the next zoom (the canvas
            # before the drawn layer did the same).
            for target in (1.0, 0.5):
                zoom = zoom_to(driven, wheel, target)
                driven.js(UNPAINTED, True)
                time.sleep(0.5)
                key = "unpainted zoom %.1f" % target
                self.add(key, measure(driven, pointer, memory, "floor: unpainted, zoom %.2f" % zoom))
                driven.js(UNPAINTED, False)
                time.sleep(0.5)
        if self.zoomed_in and "probe" in wanted:
            zoom = zoom_to(driven, wheel, 0.5)
            # A first pan mounts the cards around the view, so the probes that follow compare alike.
            measure(driven, pointer, memory, "warm-up")
            for label, selector in PROBES + PROBES[:1]:
                driven.js(PROBE_STYLE, selector)
                time.sleep(0.5)
                self.add("probe %s %d" % (label, len(self.order)), measure(driven, pointer, memory, "probe %.2f, hidden: %s" % (zoom, label)))
            driven.js(PROBE_STYLE, "")
            time.sleep(0.5)
        if "slow" in wanted:
            zoom = zoom_to(driven, wheel, fit)
            self.add("slow fit-all",
                     slow_measure(driven, wheel, memory, "slow WebDriver input, fit-all (%.2f)" % zoom))

    @staticmethod
    def _drawn(driven):
        try:
            return driven.js(MAP_DRAWN)
        except NO_ANSWER:
            return False

    def print(self):
        print("round: %d cards, %d edges" % (self.cards, self.edges))
        print("  %-34s %8s %9s %11s %13s" % ("phase", "mean fps", "p95 ms", "longest ms", "web RSS MiB"))
        for key in self.order:
            p = self.phases[key]
            memory = "-" if p.memory_mib is None else "%.0f" % p.memory_mib
            print("  %-34s %8.1f %9.1f %11.1f %13s%s" % (p.name, p.fps, p.p95, p.longest, memory,
                                                         "  (%s)" % p.note if p.note else ""))
        for c in self.changes:
            print("  change through the API, %-10s on the layer after %8.0f ms, longest frame %6.0f ms"
                  % (c.name, c.after_ms, c.longest_ms))
            for mark, start, duration in c.marks:
                print("    +%5.0f %6.1f ms %s" % (start, duration, mark))
        if self.memory_before is not None:
            after = "-" if self.memory_after is None else "%.0f" % self.memory_after
            print("  web RSS before the first pan %.0f MiB, %d s after the last %s MiB"
                  % (self.memory_before, SETTLE_S, after))
        for note in self.notes:
            print("  " + note)
        if self.failure:
            print("  round ended early, the rest not measured: " + self.failure)


def target(text, rnd, key, empty_key, figure, form, met):
    """A target line: a phase's figure (an attribute of Phase), the empty canvas's figure of the same
    run beside it, met or missed."""
    phase, empty = rnd.phases.get(key), rnd.phases.get(empty_key)
    if phase is None:
        print("target %s: missed (not measured)" % text)
        return
    value = getattr(phase, figure)
    beside = form % getattr(empty, figure) if empty else "-"
    print("target %s: %s, empty canvas %s: %s" % (text, form % value, beside, "met" if met(value) else "missed"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", required=True, help="the tessarin binary")
    parser.add_argument("--rounds", default="2000,10000", help="card counts of the rounds to run")
    parser.add_argument("--phases", default=",".join(p for p in PHASES if p != "probe"),
                        help="the phases to run, among %s (targets of the others print as not measured)"
                        % ",".join(PHASES))
    parser.add_argument("--change-runs", type=int, default=1, help="how many times the change phase runs")
    parser.add_argument("--marks", type=float, default=None,
                        help="print the page's timings at least that many ms long in each change")
    args = parser.parse_args()
    counts = [int(n) for n in args.rounds.split(",")]
    assert all(n in ROUNDS for n in counts), "rounds are among %s" % sorted(ROUNDS)
    phases = tuple(args.phases.split(","))
    assert all(p in PHASES for p in phases), "phases are among %s" % ",".join(PHASES)
    RemoteConnection.set_timeout(CALL_TIMEOUT)
    work = tempfile.mkdtemp(prefix="canvas-fps-")
    rounds = {}
    for n in counts:
        rounds[n] = Round(n, phases)
        rounds[n].change_runs, rounds[n].marks = args.change_runs, args.marks
        rounds[n].run(os.path.abspath(args.app), work)
        rounds[n].print()
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))

    small, big = rounds.get(2000), rounds.get(10000)
    if small:
        for key, label in (("fit-all", "fit-all"), ("zoom 0.5", "zoom 0.5"), ("zoom 1.0", "zoom 1")):
            target("2,000 cards at %s >= 55 fps mean" % label, small, key, "empty", "fps", "%.1f fps",
                   lambda v: v >= 55)
    if big:
        target("10,000 cards at fit-all >= 50 fps mean", big, "fit-all", "empty", "fps", "%.1f fps", lambda v: v >= 50)
    for rnd in (small, big):
        if rnd:
            target("%s cards, longest frame of a crossing <= 250 ms" % format(rnd.cards, ","), rnd, "crossing",
                   "empty crossing", "longest", "%.0f ms", lambda v: v <= 250)
    if big:
        target("web process resident memory while panning 10,000 cards <= 1.5 GB", big, "fit-all", "empty",
               "memory_mib", "%.0f MiB", lambda v: v <= 1536)
    for rnd in (small, big):
        if not rnd:
            continue
        cards = format(rnd.cards, ",")
        if rnd.memory_after is None:
            print("target %s cards, web process memory %d s after the pans within 10 %% of before: missed"
                  " (not measured)" % (cards, SETTLE_S))
        else:
            print("target %s cards, web process memory %d s after the pans within 10 %% of before: %.0f MiB"
                  " against %.0f MiB: %s" % (cards, SETTLE_S, rnd.memory_after, rnd.memory_before,
                                              "met" if rnd.memory_after <= 1.1 * rnd.memory_before else "missed"))
        if not rnd.changes:
            print("target %s cards, a change through the API on the layer <= 150 ms, frames <= 50 ms: missed"
                  " (not measured)" % cards)
        for c in rnd.changes:
            print("target %s cards, a card %s through the API on the layer <= 150 ms: %.0f ms: %s"
                  % (cards, c.name, c.after_ms, "met" if c.after_ms <= 150 else "missed"))
            print("target %s cards, longest frame while a card is %s <= 50 ms: %.0f ms: %s"
                  % (cards, c.name, c.longest_ms, "met" if c.longest_ms <= 50 else "missed"))


if __name__ == "__main__":
    main()
