#!/usr/bin/python3
"""Big actions on a big map in the real window: their time, longest frame and the web process's peak memory.

Starts the real app under Xvfb through WebKitWebDriver (as the window tests do), once per round, makes the
round's grid through the app's local API as bench/canvas_fps.py does (20 cards and 40 edges, 2,000 and 4,000,
10,000 and 20,000), opens the interface at fit-all and acts as a hand does, with real X input at a hand's pace
(tests/e2e/x_pointer.py):
- drag: Ctrl+A, then a card of the selection dragged 300 px to the right over 1 s; its frame rate while the
  pointer moves, and how long after the release every moved card is stored;
- delete: the Delete key on that selection; the time until no card is drawn and none is stored;
- undo: Ctrl+Z; the time until every card is drawn and stored again;
- auto layout: Edit > Auto Layout top-down; the time until the stored positions change;
- panel: Escape, then a click on a card; the time until that card's own panel shows;
- search: one key typed into the sidebar's search; the time until the sidebar has answered it.
Each action prints its time, the longest frame from its input to its end and the web process's peak resident
memory meanwhile; the 20-card round of the same run is printed beside every target.

Targets: the drag >= 30 fps with 2,000 cards and >= 20 with 10,000, stored <= 0.5 s after the release; delete
and undo <= 0.5 s with 2,000 and <= 2 s with 10,000; auto layout <= 3 s with 2,000 and <= 20 s with 10,000; no
frame of any of them longer than 200 ms; the panel <= 150 ms and a search key <= 100 ms with 10,000; peak
memory <= 1 GB with 2,000 and <= 1.5 GB with 10,000.

Run by hand from the repository root after a build:
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \\
    /usr/bin/python3 bench/heavy_actions.py --app build/tessarin [--rounds 20,2000,10000] [--actions drag,delete]
"""
import argparse
import json
import os
import sys
import tempfile
import time

import canvas_fps as fps  # also puts tests/e2e on the path

from selenium.webdriver.remote.remote_connection import RemoteConnection  # noqa: E402

import support  # noqa: E402
from x_pointer import XPointer, xdotool  # noqa: E402

# cards: (edges, columns of the grid, seconds the map may take to be drawn)
ROUNDS = {20: (40, 5, 30), 2000: (4000, 50, 60), 10000: (20000, 100, 240)}
ACTIONS = ("drag", "delete", "undo", "layout", "panel", "search")
# Seconds an action may take before it counts as not done.
ACTION_LIMIT = 90
DRAG_PX, DRAG_STEPS = 300, 30

TRANSFORM = ("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/"
             ".exec(document.querySelector('.react-flow__viewport').style.transform);"
             "const r = document.querySelector('.react-flow__pane').getBoundingClientRect();"
             "return m ? [Number(m[1]), Number(m[2]), Number(m[3]), r.left, r.top, r.width, r.height] : null;")
# [card elements, cards on the drawn layers that show]
CARDS_SHOWN = """
const layer = [...document.querySelectorAll('canvas.compact-layer[data-cards]')].filter((c) => c.style.display !== 'none')
  .reduce((n, c) => n + (Number(c.dataset.cards) || 0), 0);
return [document.querySelectorAll('.react-flow__node .node-card').length, layer];
"""
# The clicked card's own panel (the bulk edit of a selection is a detail panel too).
PANEL_SHOWN = "return document.querySelector('.detail-panel:not(.bulk-edit-panel) .detail-panel__title')?.textContent;"
# Marks the time of the next key typed into the sidebar's search and of the sidebar's last change after it.
WATCH_SEARCH = """
const input = document.querySelector('.sidebar__search input');
const side = document.querySelector('.sidebar');
window.__search = {typed: null, changed: null};
input.addEventListener('keydown', () => { window.__search.typed = performance.now(); }, {once: true, capture: true});
const seen = new MutationObserver(() => { if (window.__search.typed !== null) window.__search.changed = performance.now(); });
seen.observe(side, {subtree: true, childList: true, characterData: true, attributes: true});
window.__searchObserver = seen;
input.focus();
"""
# The page's named timings (User Timing measures) from a time on, longest first, and the long frames.
MARKS = """
const [since, least] = arguments;
const marks = performance.getEntriesByType('measure').filter((m) => m.startTime >= since && m.duration >= least)
  .map((m) => [m.name, m.startTime, m.duration]);
performance.clearMeasures();
return marks;
"""
SEARCH_TIMES = ("window.__searchObserver?.disconnect(); const s = window.__search;"
                "return s && s.typed !== null ? [s.typed, s.changed] : null;")


class Result:
    """One action: seconds to its end (None when not done), frame rate while its input ran, longest frame
    (ms), peak web process MiB, and a note."""

    def __init__(self, name, seconds, frames, memory_mib, note="", fps_frames=None):
        self.name, self.seconds, self.memory_mib, self.note = name, seconds, memory_mib, note
        whole = fps.Phase(name, frames)
        self.longest = whole.longest
        self.fps = fps.Phase(name, fps_frames).fps if fps_frames else None


def stats(driven):
    status, body = driven.api.request("GET", "/api/stats")
    assert status == 200, (status, body[:200])
    s = json.loads(body)
    return s.get("nodeCount", s.get("nodes")), s.get("edgeCount", s.get("edges"))


def stored_node(driven, node_id):
    status, body = driven.api.request("GET", "/api/nodes/%s" % node_id)
    return json.loads(body) if status == 200 else None


def until(check, limit=ACTION_LIMIT, step=0.05):
    """Seconds until check() holds, or None after limit."""
    start = time.time()
    while time.time() - start < limit:
        try:
            if check():
                return time.time() - start
        except fps.NO_ANSWER:
            pass
        time.sleep(step)
    return None


class Round(fps.Round):
    """One app start of canvas_fps's kind (its start, failure report and end), acting instead of panning."""

    def __init__(self, cards, actions, marks=None):  # noqa: super's table has no 20-card round
        self.cards, self.actions, self.marks = cards, actions, marks
        self.edges, self.columns, self.draw_limit = ROUNDS[cards]
        self.results, self.notes, self.failure = {}, [], None

    def _phases(self, driven, memory):
        self._actions(driven, memory)

    def timed(self, driven, memory, name, act, done, input_s=None):
        """Runs act() with frames counted and memory sampled, then waits for done(); input_s, when given,
        is how long act's own input lasts (the frame rate is taken over it)."""
        memory.start()
        fps.answer(driven, fps.START_FRAMES)
        started = time.time()
        act()
        acted = time.time()
        waited = until(done)
        seconds = None if waited is None else time.time() - (acted if input_s is not None else started)
        time.sleep(0.3)
        frames = fps.stop_frames(driven)
        during = None
        if input_s:
            # The frames while the input ran: the page's clock and this one start together closely enough.
            first = frames[0] if frames else 0
            during = [t for t in frames if t - first <= (acted - started) * 1000]
        self.results[name] = Result(name, seconds, frames, memory.stop(), fps_frames=during)
        self.frame_log(driven, name, frames)
        return self.results[name]

    def frame_log(self, driven, name, frames):
        """With --marks: the action's frames longer than that many ms and the page's timings that long in it,
        in ms from its first frame."""
        if self.marks is None or not frames:
            return
        first = frames[0]
        long = ["+%.0f: %.0f" % (a - first, b - a) for a, b in zip(frames, frames[1:]) if b - a >= self.marks]
        self.notes.append("%s frames >= %d ms: %s" % (name, self.marks, ", ".join(long) or "none"))
        for mark, start, duration in fps.answer(driven, MARKS, first, self.marks / 4):
            self.notes.append("  %s +%.0f %.1f ms %s" % (name, start - first, duration, mark))

    def _actions(self, driven, memory):
        driver = driven.driver
        driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 30)
        page = driver.current_url
        driver.get("about:blank")  # no page renders the graph while it is made
        made = fps.make_graph(driven.api, self.cards, self.edges, self.columns)
        assert made == (self.cards, self.edges), made
        driver.set_script_timeout(fps.CALL_TIMEOUT)
        opened = time.time()
        driver.get(page)
        while not fps.Round._drawn(driven):
            assert time.time() - opened < self.draw_limit, "the map was not drawn in %d s" % self.draw_limit
            time.sleep(0.5)
        time.sleep(2)
        pointer = XPointer(driven)
        nodes = {n["title"]: n for n in driven.api.graph()["nodes"]}
        tx, ty, zoom, left, top, width, height = fps.answer(driven, TRANSFORM)
        self.notes.append("zoom %.3f at fit-all" % zoom)

        def on_screen(node):
            # Halfway down a card of the default look (160 x 41 on the page) and a quarter across, clear of
            # the handles at the middle of each side, whose reach at zoom 0.1 is a pixel or two.
            return left + tx + (node["x"] + 40) * zoom, top + ty + (node["y"] + 20) * zoom

        # The card nearest the view's centre.
        centre = (left + width / 2, top + height / 2)
        picked = min(nodes.values(), key=lambda n: sum((a - b) ** 2 for a, b in zip(on_screen(n), centre)))
        last = nodes["Card %d" % (self.cards - 1)]
        px, py = on_screen(picked)

        def select_all():
            xdotool("key", "ctrl+a")
            said = "return document.querySelector('.detail-panel')?.textContent.toLowerCase().includes(arguments[0]);"
            assert driven.wait_js(said, True, ACTION_LIMIT, "%d nodes" % self.cards), "the selection never showed"

        if "drag" in self.actions:
            select_all()

            def stored_moved():
                # The cards move with the pointer over the map: by the drag plus what the view panned
                # meanwhile (the canvas library pans when a dragged card nears the view's edge).
                panned = tx - fps.answer(driven, TRANSFORM)[0]
                moved = (DRAG_PX + panned) / zoom
                return all(abs(stored_node(driven, n["id"])["x"] - n["x"] - moved) < 30 for n in (picked, last))

            self.timed(driven, memory, "drag", lambda: pointer.drag(px, py, DRAG_PX, 0, steps=DRAG_STEPS),
                       stored_moved, input_s=DRAG_STEPS / 30)
            time.sleep(1)
        if "delete" in self.actions:
            if "drag" not in self.actions:
                select_all()

            def gone():
                return fps.answer(driven, CARDS_SHOWN) == [0, 0] and stats(driven)[0] == 0

            self.timed(driven, memory, "delete", lambda: xdotool("key", "Delete"), gone)
            time.sleep(1)
            if "undo" in self.actions:
                def back():
                    shown = fps.answer(driven, CARDS_SHOWN)
                    return (shown[0] > 0 or shown[1] > 0) and stats(driven) == (self.cards, self.edges)

                self.timed(driven, memory, "undo", lambda: xdotool("key", "ctrl+z"), back)
                time.sleep(1)
        if "layout" in self.actions:
            before = stored_node(driven, last["id"])

            def laid():
                now = stored_node(driven, last["id"])
                return (now["x"], now["y"]) != (before["x"], before["y"])

            self.timed(driven, memory, "layout", lambda: support.menu_item(driver, "Edit", "Auto Layout ↕").click(),
                       laid)
            time.sleep(1)
            # Back to the grid, for the click below.
            xdotool("key", "ctrl+z")
            time.sleep(3)
        if "panel" in self.actions:
            # The card where the drag (and the undo of the delete) left it.
            picked = stored_node(driven, picked["id"])
            tx, ty, zoom, left, top, width, height = fps.answer(driven, TRANSFORM)
            px, py = on_screen(picked)
            # Escape closes an open panel; a selection the canvas holds (the drag's Ctrl+A) stays, and the
            # click on one of its cards makes that card the selection and opens its panel.
            xdotool("key", "Escape")
            time.sleep(0.5)
            # Timed from the click, which ends the pointer's input.
            self.timed(driven, memory, "panel", lambda: pointer.click(px, py, glide_from=(px - 60, py - 40)),
                       lambda: fps.answer(driven, PANEL_SHOWN) == picked["title"], input_s=0)
        if "search" in self.actions:
            fps.answer(driven, WATCH_SEARCH)
            time.sleep(0.3)
            memory.start()
            fps.answer(driven, fps.START_FRAMES)
            xdotool("type", "--delay", "0", "7")
            time.sleep(3)
            frames = fps.stop_frames(driven)
            times = fps.answer(driven, SEARCH_TIMES)
            seconds = None if not times or times[1] is None else (times[1] - times[0]) / 1000
            self.results["search"] = Result("search", seconds, frames, memory.stop(),
                                            note="" if times else "the key did not reach the search")
            self.frame_log(driven, "search", frames)

    def print(self):
        print("round: %d cards, %d edges" % (self.cards, self.edges))
        print("  %-10s %9s %10s %11s %13s" % ("action", "seconds", "input fps", "longest ms", "web RSS MiB"))
        for name in ACTIONS:
            r = self.results.get(name)
            if r is None:
                continue
            seconds = "not done" if r.seconds is None else "%.2f" % r.seconds
            rate = "-" if r.fps is None else "%.1f" % r.fps
            print("  %-10s %9s %10s %11.0f %13.0f%s" % (r.name, seconds, rate, r.longest, r.memory_mib,
                                                         "  (%s)" % r.note if r.note else ""))
        for note in self.notes:
            print("  " + note)
        if self.failure:
            print("  round ended early, the rest not measured: " + self.failure)


def target(text, rounds, cards, action, figure, form, met):
    """A target line: the figure of an action in the round of `cards`, the 20-card round's beside it."""
    rnd, small = rounds.get(cards), rounds.get(20)
    r = rnd.results.get(action) if rnd else None
    value = getattr(r, figure) if r else None
    if value is None:
        print("target %s: missed (not measured)" % text)
        return
    base = small.results.get(action) if small else None
    beside = form % getattr(base, figure) if base and getattr(base, figure) is not None else "-"
    print("target %s: %s, 20 cards %s: %s" % (text, form % value, beside, "met" if met(value) else "missed"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", required=True, help="the tessarin binary")
    parser.add_argument("--rounds", default="20,2000,10000", help="card counts of the rounds to run")
    parser.add_argument("--actions", default=",".join(ACTIONS), help="the actions to run, among %s" % (ACTIONS,))
    parser.add_argument("--marks", type=int, default=None,
                        help="print each action's frames at least this many ms long and the page's timings in them")
    args = parser.parse_args()
    counts = [int(n) for n in args.rounds.split(",")]
    actions = args.actions.split(",")
    assert all(n in ROUNDS for n in counts), "rounds are among %s" % sorted(ROUNDS)
    assert all(a in ACTIONS for a in actions), "actions are among %s" % (ACTIONS,)
    RemoteConnection.set_timeout(fps.CALL_TIMEOUT)
    work = tempfile.mkdtemp(prefix="heavy-actions-")
    rounds = {}
    for n in counts:
        rounds[n] = Round(n, actions, args.marks)
        rounds[n].run(os.path.abspath(args.app), work)
        rounds[n].print()
        sys.stdout.flush()
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))

    def seconds(cards, action, limit):
        target("%s cards, %s <= %s s" % (format(cards, ","), action, limit), rounds, cards, action, "seconds",
               "%.2f s", lambda v: v <= limit)

    for cards, rate in ((2000, 30), (10000, 20)):
        target("%s cards, drag >= %d fps" % (format(cards, ","), rate), rounds, cards, "drag", "fps", "%.1f fps",
               lambda v, rate=rate: v >= rate)
        seconds(cards, "drag", 0.5)
    for cards, limit in ((2000, 0.5), (10000, 2)):
        seconds(cards, "delete", limit)
        seconds(cards, "undo", limit)
    for cards, limit in ((2000, 3), (10000, 20)):
        seconds(cards, "layout", limit)
    seconds(10000, "panel", 0.15)
    seconds(10000, "search", 0.1)
    for cards in (2000, 10000):
        for action in ("drag", "delete", "undo", "layout"):
            target("%s cards, longest frame of %s <= 200 ms" % (format(cards, ","), action), rounds, cards, action,
                   "longest", "%.0f ms", lambda v: v <= 200)
    for cards, limit in ((2000, 1024), (10000, 1536)):
        rnd = rounds.get(cards)
        peaks = [r.memory_mib for r in rnd.results.values()] if rnd else []
        text = "%s cards, peak web process memory <= %.1f GB" % (format(cards, ","), limit / 1024)
        if not peaks:
            print("target %s: missed (not measured)" % text)
        else:
            print("target %s: %.0f MiB: %s" % (text, max(peaks), "met" if max(peaks) <= limit else "missed"))


if __name__ == "__main__":
    main()
