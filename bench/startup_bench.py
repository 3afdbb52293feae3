#!/usr/bin/python3
"""Start-up of the real app with one 10k tab beside a start on an empty data folder.

Each start gets a data folder of its own, made fresh for it: empty (the app makes its first
tab itself), or a copy of a folder written once per run by bench/startup_data_folder with the
app's own tab functions and import: one open tab holding the generated graph of
bench/generated_graph.hpp (10,000 nodes and 20,000 edges by default). As information a third
kind starts on one open tab holding nothing, which leaves out the first tab's making. Each
folder holds the API's configuration besides, for a free port. The kinds start in turn
(empty, 10k, empty tab, empty, 10k, ...), each start alone on the machine: the next waits
until every process of the last one has ended.

Times are seconds from the moment the app's process is started, which a small wrapper records
just before it starts the app (WebKitWebDriver starts the wrapper as the window tests start
the app); the wrapper stamps each line of the app's standard error as it arrives.
- API line: "[Tessarin API] Listening on ..." on the standard error.
- First paint: the page's Paint Timing entry "first-contentful-paint", as performance.timeOrigin
  plus its startTime, read through WebDriver once the page has one. WebKitGTK records it: it is
  the engine's own time of the first frame that showed content (the loading screen, drawn
  before the tab list is answered), so no screen has to be watched and a late read does not
  move it. Both sides use the wall clock.
- Map drawn, a target: the first poll through WebDriver (every 10 ms or so, after the first paint)
  that finds the map drawn: a card element (`.react-flow__node .node-card`) or the canvas's drawn
  layer reporting painted cards (`canvas.compact-layer` with a `data-cards` number above 0). It is
  read as the page's wall-clock time; the target is the 10k tab's map drawn at most 3 s after its
  first paint.
- Longest main-thread stall, information only: the longest gap between requestAnimationFrame
  callbacks in the first 3 s after the first paint, counted by a probe that the first script run
  after the page is reachable puts into the page (the page's main thread runs frames, scripts and
  rendering, so a gap is time it answered nothing). The probe can start after the first paint;
  the time it started after it is printed beside.
Printed: per kind the median and least of each time; the median map drawn after the first paint
of the 10k tab with its target; the median longest stall per kind; the ratios "10k / empty" of the medians
of the API line and of the first paint, with the goal (at most 1.1); the same ratios to the
empty tab as information; the load average before and after. The machine may be shared: under
load the times scatter, so run it again when the load average is high.

Run by hand from the repository root after a build (native and `cd web && npm run build`):
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \\
    /usr/bin/python3 bench/startup_bench.py --app build/tessarin --folder-maker build/startup_data_folder
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

API_LINE = "[Tessarin API] Listening on "

STALL_WINDOW_MS = 3000
# The first contentful paint as a wall-clock time in ms, once the page has one. The first run puts the
# stall probe into the page: the times of its frames until 3 s after the first paint.
FIRST_PAINT = """
if (!window.__stallProbe) {
  const probe = window.__stallProbe = {start: performance.now(), frames: [], end: Infinity};
  const tick = (t) => { probe.frames.push(t); if (t <= probe.end) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
}
const fcp = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
if (fcp) window.__stallProbe.end = fcp.startTime + %d;
return fcp ? performance.timeOrigin + fcp.startTime : null;
""" % STALL_WINDOW_MS
# The longest gap in ms between the probe's frames (its start counts as one) within the window after
# the first paint, and how late after the first paint the probe started; null until the window is over.
STALL = """
const probe = window.__stallProbe;
if (!probe || probe.frames.length === 0 || probe.frames[probe.frames.length - 1] <= probe.end) return null;
const from = probe.end - %d, to = probe.end;
const times = [probe.start, ...probe.frames];
let longest = 0;
for (let i = 1; i < times.length; i++) {
  longest = Math.max(longest, Math.min(times[i], to) - Math.max(times[i - 1], from));
}
return [longest, Math.max(0, probe.start - from)];
""" % STALL_WINDOW_MS

# With --marks: the frames at least arguments[0] ms apart in the window and the page's named timings
# (User Timing measures at least a quarter that long, and marks), in ms from the first paint.
MARKS = """
const least = arguments[0], probe = window.__stallProbe, from = probe.end - %d;
const times = [probe.start, ...probe.frames];
const gaps = [];
for (let i = 1; i < times.length; i++)
  if (times[i] - times[i - 1] >= least) gaps.push([times[i - 1] - from, times[i] - times[i - 1]]);
const entries = [...performance.getEntriesByType('measure'), ...performance.getEntriesByType('mark')];
const marks = entries.filter((m) => m.duration >= least / 4 || m.entryType === 'mark')
  .sort((a, b) => a.startTime - b.startTime).map((m) => [m.name, m.startTime - from, m.duration]);
return [gaps, marks];
""" % STALL_WINDOW_MS


def map_drawn_script():
    """The page's wall-clock time when its map is drawn, else null."""
    from canvas_fps import MAP_DRAWN
    return ("const drawn = (() => {%s})();\nreturn drawn ? performance.timeOrigin + performance.now() : null;"
            % MAP_DRAWN)


def wrap(log_path, app, args):
    """The wrapper's side: starts the app, stamps its standard error lines into the log."""
    with open(log_path, "w") as log:
        started = time.time()
        proc = subprocess.Popen([app, *args], stderr=subprocess.PIPE)
        signal.signal(signal.SIGTERM, lambda *_: proc.terminate())
        log.write("%.6f start\n" % started)
        log.flush()
        for line in proc.stderr:
            log.write("%.6f %s\n" % (time.time(), line.decode(errors="replace").rstrip("\n")))
            log.flush()
            sys.stderr.buffer.write(line)
        sys.exit(proc.wait())


def stamped_lines(log_path):
    try:
        with open(log_path) as f:
            return [line.rstrip("\n").split(" ", 1) for line in f if " " in line]
    except OSError:
        return []


def start_once(kind, template, with_cards, work, index):
    """One start of the app in a fresh folder (empty, or a copy of the template): seconds from
    process start to the API line, to the first paint and to the map drawn (None unless the folder
    holds cards), then the longest stall after the first paint and the probe's lateness, in ms."""
    import support
    from conftest import Driven, PlainCapabilities
    from selenium import webdriver

    root, env = support.fresh_env(work, "%s-%d" % (kind.replace(" ", "-"), index))
    if template:
        shutil.copytree(template, support.data_folder(env))
    support.write_api_config(env, support.free_port())
    log_path = os.path.join(root, "stderr.log")
    wrapper = os.path.join(root, "app.sh")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec /usr/bin/python3 "%s" --wrap "%s" "%s" "$@"\n'
                % (os.path.abspath(__file__), log_path, os.path.abspath(ARGS.app)))
    os.chmod(wrapper, 0o755)
    port = support.free_port()
    with open(os.path.join(root, "driver.log"), "wb") as output:
        service = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port], env={**env, "TESSARIN_AUTOMATION": "1"},
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=output)
    driver = None
    try:
        assert support.wait_for(lambda: Driven._reachable(port), 20), "WebKitWebDriver is up"
        caps = {"webkitgtk:browserOptions": {"binary": wrapper, "args": []}}
        driver = webdriver.Remote(command_executor="http://127.0.0.1:%d" % port, options=PlainCapabilities(caps))
        paint = poll(driver, FIRST_PAINT, 0.05, 60)
        assert paint is not None, "the page reported a first contentful paint"
        drawn = poll(driver, map_drawn_script(), 0.01, 120) if with_cards else None
        stall = poll(driver, STALL, 0.05, 60) or (None, None)
        if ARGS.marks is not None and stall[0] is not None:
            gaps, marks = driver.execute_script(MARKS, ARGS.marks)
            print("  %s frames >= %d ms after the first paint: %s" % (
                kind, ARGS.marks, ", ".join("+%.0f: %.0f" % tuple(g) for g in gaps) or "none"), file=sys.stderr)
            for name, start, duration in marks:
                print("    %s +%.0f %.1f ms %s" % (kind, start, duration, name), file=sys.stderr)
        lines = stamped_lines(log_path)
        started = float(lines[0][0])
        api = next((float(t) for t, text in lines if text.startswith(API_LINE)), None)
        assert api is not None, "the app wrote its API line"
        return (api - started, paint / 1000 - started, None if drawn is None else drawn / 1000 - started, *stall)
    finally:
        started_here = support.descendants(service.pid)
        if driver is not None:
            try:
                driver.quit()
            except Exception:
                pass
        support.stop_process(service)
        # The next start must not share the machine with this one's processes.
        if not support.wait_for(lambda: not any(running(pid) for pid in started_here), 30):
            for pid in started_here:
                if running(pid):
                    os.kill(pid, signal.SIGKILL)
        shutil.rmtree(root, ignore_errors=True)


def poll(driver, script, step, limit):
    """The script's first answer that is not null, tried every `step` seconds; None after `limit`."""
    from selenium.common.exceptions import WebDriverException
    deadline = time.time() + limit
    while time.time() < deadline:
        try:
            got = driver.execute_script(script)
        except WebDriverException:  # the driver can fail to answer while the page is busy
            got = None
        if got is not None:
            return got
        time.sleep(step)
    return None


def running(pid):
    """Whether the process runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def load_average():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", required=True, help="the tessarin binary")
    parser.add_argument("--folder-maker", required=True, help="the startup_data_folder binary")
    parser.add_argument("--runs", type=int, default=7, help="starts of each kind")
    parser.add_argument("--nodes", type=int, default=10000)
    parser.add_argument("--edges", type=int, default=20000)
    parser.add_argument("--marks", type=int, default=None,
                        help="print each start's frames at least this many ms apart and the page's timings in them")
    global ARGS
    ARGS = parser.parse_args()
    work = tempfile.mkdtemp(prefix="startup-bench-")
    big, small = (os.path.join(work, name, "com.tessarin.dev") for name in ("big", "small"))
    # (name, folder to copy, whether it holds cards); the last kind is information only.
    kinds = (("empty", None, False), ("10k", big, True), ("empty tab", small, False))
    times = {kind: [] for kind, _, _ in kinds}
    try:
        subprocess.run([ARGS.folder_maker, big, str(ARGS.nodes), str(ARGS.edges)], check=True)
        subprocess.run([ARGS.folder_maker, small, "0", "0"], check=True)
        load_before = load_average()
        for i in range(ARGS.runs):
            for kind, template, with_cards in kinds:
                got = start_once(kind, template, with_cards, work, i)
                times[kind].append(got)
                print("start %d, %-9s: API line %.3f s, first paint %.3f s, map drawn %s, longest stall %s, load %s"
                      % (i + 1, kind, got[0], got[1], "-" if got[2] is None else "%.3f s" % got[2],
                         "-" if got[3] is None else "%.0f ms" % got[3], load_average()), file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def column(kind, k):
        if k == "after paint":
            return [t[2] - t[1] for t in times[kind] if t[2] is not None]
        return [t[k] for t in times[kind] if t[k] is not None]

    def ratio(kind, base, k):
        return statistics.median(column(kind, k)) / statistics.median(column(base, k))

    def cells(k, form):
        values = [column(kind, k) for kind, _, _ in kinds]
        return [form % (statistics.median(v), min(v)) if v else "-" for v in values]

    print("start-up, %d starts of each kind in turn, seconds from process start (median / least)" % ARGS.runs)
    print("%-40s %16s %16s %16s" % ("", "empty folder", "one %d-node tab" % ARGS.nodes, "one empty tab"))
    rows = ((0, "API line"), (1, "first paint"), (2, "map drawn"), ("after paint", "map drawn after first paint"))
    for k, name in rows:
        print("%-40s %16s %16s %16s" % (name, *cells(k, "%7.3f / %6.3f")))
    print("%-40s %16s %16s %16s" % ("longest stall, 3 s after paint (info)", *cells(3, "%5.0f / %4.0f ms")))
    print("%-40s %16s %16s %16s" % ("  (its probe started after paint)", *cells(4, "%5.0f / %4.0f ms")))
    after = column("10k", "after paint")
    if after:
        drawn = statistics.median(after)
        print("target a %d-node tab's map drawn <= 3 s after the first paint: %.3f s (median): %s"
              % (ARGS.nodes, drawn, "met" if drawn <= 3 else "missed"))
    else:
        print("target a %d-node tab's map drawn <= 3 s after the first paint: missed (never drawn)" % ARGS.nodes)
    for k, name in ((0, "API line"), (1, "first paint")):
        print("ratio 10k / empty, %-12s %6.3f (goal <= 1.1)" % (name + ":", ratio("10k", "empty", k)))
    for k, name in ((0, "API line"), (1, "first paint")):
        print("information: 10k / one empty tab, %-12s %6.3f" % (name + ":", ratio("10k", "empty tab", k)))
    print("load average before: %s, after: %s" % (load_before, load_average()))


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--wrap":
        wrap(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        main()
