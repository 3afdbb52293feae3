#!/usr/bin/env python3
"""End to end: the real `tessarin` under Xvfb (run inside xvfb-run and dbus-run-session).

Each phase gets its own XDG_DATA_HOME and XDG_RUNTIME_DIR under --work:
  start    first start, screenshot, second starts (bus and bus-less), close through the page
  driver   WebKitWebDriver drives the window: bridge calls, shell operations, events, close request
  crash    a failing start: exit 101 and the crash record
"""
import argparse
import hashlib
import http.client
import json
import os
import queue
import re
import shutil
import socket
import sqlite3
import stat
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

ARGS = None
FAILURES = []
PASSED = [0]
UUID = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
API_LINE = re.compile(r"^\[Tessarin API\] (Listening on http://127\.0\.0\.1:(\d+)|Failed to bind on .*)$")


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILURES.append(what)
    else:
        PASSED[0] += 1
    return cond


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fresh_env(name):
    root = os.path.join(ARGS.work, name)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "data"))
    os.makedirs(os.path.join(root, "run"), mode=0o700)
    env = dict(os.environ)
    env.update(XDG_DATA_HOME=os.path.join(root, "data"), XDG_RUNTIME_DIR=os.path.join(root, "run"),
               NO_AT_BRIDGE="1", GTK_A11Y="none")
    env.pop("TESSARIN_AUTOMATION", None)
    return root, env


def data_folder(env):
    return os.path.join(env["XDG_DATA_HOME"], "com.tessarin.dev")


def write_api_config(env, port, token=""):
    # The API port comes from the workspace file, so parallel runs never share one.
    projects = os.path.join(data_folder(env), "projects")
    os.makedirs(data_folder(env), mode=0o700, exist_ok=True)
    os.makedirs(projects, exist_ok=True)
    with open(os.path.join(projects, "api_config.json"), "w") as f:
        f.write('{\n  "enabled": %s,\n  "token": "%s",\n  "port": %d\n}'
                % ("true" if token else "false", token, port))


class Api:
    """The running app's local API on loopback, with its Bearer token."""

    def __init__(self, port, token):
        self.port, self.token = port, token

    def request(self, method, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        headers = {"Authorization": "Bearer " + self.token}
        if body is not None:
            headers["Content-Type"] = "application/json"
        conn.request(method, path, body=body, headers=headers)
        resp = conn.getresponse()
        out = (resp.status, resp.read())
        conn.close()
        return out

    def events(self):
        """An open event stream: a queue of its data lines, read by a thread."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        conn.request("GET", "/api/events", headers={"Authorization": "Bearer " + self.token})
        resp = conn.getresponse()
        lines = queue.Queue()

        def pump():
            try:
                while True:
                    line = resp.readline()
                    if not line:
                        break
                    if line.startswith(b"data: "):
                        lines.put(line.rstrip(b"\n")[6:].decode())
            except OSError:
                pass

        threading.Thread(target=pump, daemon=True).start()
        return resp, lines


def snapshot(folder):
    """Every path under the folder with its kind, mode, size, modification time and content hash."""
    state = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            digest = ""
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            state[os.path.relpath(path, folder)] = (st.st_mode, st.st_size, st.st_mtime_ns, digest)
    return state


class App:
    """One started `tessarin`, its standard error stream collected line by line."""

    def __init__(self, env, args=()):
        self.lines = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen([ARGS.app, *args], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()

    def wait_line(self, pattern, timeout=30):
        end = time.time() + timeout
        with self.cond:
            while True:
                for line in self.lines:
                    m = pattern.match(line)
                    if m:
                        return m
                left = end - time.time()
                if left <= 0 or self.proc.poll() is not None:
                    return None
                self.cond.wait(min(left, 0.2))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def window_exists():
    return subprocess.run([ARGS.xclose, "--exists", "Tessarin"]).returncode == 0


def wait_for(pred, timeout=20, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        if pred():
            return True
        time.sleep(step)
    return False


def distinct_colours(png):
    out = subprocess.run(["identify", "-format", "%k", png], capture_output=True, text=True)
    return int(out.stdout.strip() or 0)


def phase_start():
    root, env = fresh_env("start")
    port = free_port()
    write_api_config(env, port)
    app = App(env)
    try:
        m = app.wait_line(API_LINE)
        check(m is not None and m.group(2) == str(port),
              "first start logs \"[Tessarin API] Listening on http://127.0.0.1:%d\"" % port)
        data = data_folder(env)
        check(stat.S_IMODE(os.stat(data).st_mode) == 0o700, "data folder is private (0700)")
        for sub in ("logs", "projects"):
            check(os.path.isdir(os.path.join(data, sub)), "first start makes %s" % sub)
        projects = os.path.join(data, "projects")
        dbs = [n for n in os.listdir(projects) if n.endswith(".db")]
        check(len(dbs) == 1 and UUID.match(dbs[0][:-3]) is not None, "one tab database named by a new UUID: %s" % dbs)
        if dbs:
            tab = dbs[0][:-3]
            expected = ('{\n  "activeTabId": "%s",\n  "tabs": [\n    {\n      "id": "%s",\n'
                        '      "name": "Project 1",\n      "savePath": null,\n      "order": 0\n    }\n  ]\n}') % (tab, tab)
            with open(os.path.join(projects, "tabs.json"), "rb") as f:
                check(f.read() == expected.encode(), "tabs.json holds the first tab, byte for byte")
            with sqlite3.connect("file:%s?mode=ro" % os.path.join(projects, dbs[0]), uri=True) as conn:
                presets = conn.execute("SELECT count(*) FROM presets").fetchone()[0]
            check(presets == 5, "the first tab's database holds the 5 built-in presets (%d)" % presets)

        check(wait_for(window_exists), "window \"Tessarin\" is shown")
        shot = os.path.join(root, "window.png")

        def painted():  # the page has drawn more than a blank view
            subprocess.run(["import", "-window", "root", shot], check=True)
            return distinct_colours(shot) > 16

        check(wait_for(painted, 30, 0.5), "screenshot shows the page (%s)" % shot)

        # Second starts hand over and change nothing: over the session bus, then without one.
        before = snapshot(env["XDG_DATA_HOME"])
        for label, extra in (("with a session bus", {}),
                             ("without a session bus", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus")})):
            started = time.time()
            second = subprocess.run([ARGS.app, os.path.join(root, "ignored.tessarin")], env={**env, **extra},
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            check(second.returncode == 0, "second start %s exits 0 (%.2f s)" % (label, time.time() - started))
            check(snapshot(env["XDG_DATA_HOME"]) == before, "second start %s changes nothing on disk" % label)
        check(app.proc.poll() is None and window_exists(), "first instance still runs with its window")

        # The close button: the page takes the close request and destroys the window.
        subprocess.run([ARGS.xclose, "Tessarin"], check=True)
        try:
            code = app.proc.wait(20)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "closing the window through the page ends the process with 0 (got %s)" % code)
    finally:
        app.stop()


class Driver:
    """A minimal WebDriver client for WebKitWebDriver on loopback."""

    def __init__(self, env):
        self.port = free_port()
        self.proc = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port],
                                     env={**env, "TESSARIN_AUTOMATION": "1"}, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.session = None
        check(wait_for(self._ready, 20), "WebKitWebDriver is up")

    def _ready(self):
        try:
            self.request("GET", "/status")
            return True
        except OSError:
            return False

    def request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            return json.loads(e.read() or b"null").get("value")

    def start(self):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": ARGS.app, "args": []}}}}
        value = self.request("POST", "/session", caps, timeout=60)
        self.session = value.get("sessionId") if isinstance(value, dict) else None
        return self.session

    def run(self, script, *args, sync=False):
        kind = "sync" if sync else "async"
        return self.request("POST", "/session/%s/execute/%s" % (self.session, kind),
                            {"script": script, "args": list(args)})

    def url(self):
        return self.request("GET", "/session/%s/url" % self.session)

    def close(self):
        if self.session:
            try:
                self.request("DELETE", "/session/%s" % self.session, timeout=10)
            except OSError:
                pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


# Posts one call through the bridge and hands back its reply envelope.
CALL = """
const done = arguments[arguments.length - 1];
window.webkit.messageHandlers.tessarin.postMessage({cmd: arguments[0], args: arguments[1]})
  .then((reply) => done(reply), (e) => done({thrown: String(e)}));
"""


def phase_driver():
    root, env = fresh_env("driver")
    api = Api(free_port(), "e2e-" + hashlib.sha256(os.urandom(16)).hexdigest()[:24])
    write_api_config(env, api.port, api.token)
    driver = Driver(env)
    try:
        check(driver.start() is not None, "WebDriver session on the real window")
        check(wait_for(lambda: driver.url() == "tessarin://localhost/index.html", 20),
              "the page is tessarin://localhost/index.html")

        # The embedded interface itself: the built bundle is loaded, its event entry point is
        # installed, and its frame shows what its own get_build_info call answered.
        shown = None
        for _ in range(100):
            shown = driver.run("const e = document.querySelector('[data-testid=build-info]');"
                               "return [document.title, e ? e.textContent : null, typeof window.__tessarinEmit];",
                               sync=True)
            if shown and shown[1] and shown[1].startswith("Version"):
                break
            time.sleep(0.1)
        check(shown == ["Tessarin", "Version 0.9.13 (2026-06-16)", "function"],
              "the built interface shows the native build info: %s" % shown)

        reply = driver.run(CALL, "get_build_info", {})
        check(reply == {"ok": True, "value": {"version": "0.9.13", "buildDate": "2026-06-16"}},
              "get_build_info through the bridge: %s" % reply)

        # Commands of the table through the bridge: argument failures, body answers, files.
        reply = driver.run(CALL, "delete_node", {})
        check(reply == {"ok": False, "error": "invalid args `id` for command `delete_node`: "
                                              "command delete_node missing required key id"},
              "delete_node without id: %s" % reply)
        reply = driver.run(CALL, "get_tabs", {})
        check(reply.get("ok") and [t["name"] for t in reply["value"]] == ["Project 1"], "get_tabs: %s" % reply)
        reply = driver.run(CALL, "create_node", {"input": {"title": "E2E", "x": 1, "y": 2}})
        check(reply.get("ok") and reply["value"]["title"] == "E2E", "create_node: %s" % reply)
        node = reply["value"]["id"]
        reply = driver.run(CALL, "set_node_size", {"id": node, "width": 120})
        check(reply.get("ok") and reply["value"]["width"] == 120 and reply["value"]["height"] is None,
              "set_node_size: %s" % reply)
        # The local API of the running app: the event stream passes on the page's
        # publish_change, the graph routes see the node the page made, an import of the
        # same graph is announced on the stream and to the page.
        status, _ = api.request("GET", "/api/ping")
        check(status == 200, "the local API answers")
        stream, events = api.events()
        check(stream.status == 200 and stream.getheader("Content-Type") == "text/event-stream",
              "GET /api/events opens a stream")
        reply = driver.run(CALL, "publish_change", {})
        check(reply == {"ok": True, "value": None}, "publish_change: %s" % reply)
        try:
            got = events.get(timeout=10)
        except queue.Empty:
            got = None
        check(got == '{"kind":"graph","action":"changed"}', "publish_change reaches the event stream: %s" % got)
        status, body = api.request("GET", "/api/stats")
        check(status == 200 and json.loads(body) == {"nodes": 1, "edges": 0, "regions": 0, "links": 0, "media": 0},
              "GET /api/stats counts the page's node: %s %s" % (status, body))
        status, graph = api.request("GET", "/api/graph")
        check(status == 200 and [n["title"] for n in json.loads(graph)["nodes"]] == ["E2E"],
              "GET /api/graph holds the page's node")
        driver.run("window.__e2eEvents = []; window.__tessarinEmit = (n, p) => window.__e2eEvents.push([n, p]); return 1;",
                   sync=True)
        status, _ = api.request("POST", "/api/import", graph)
        check(status == 204, "POST /api/import of the same graph: %s" % status)
        try:
            got = events.get(timeout=10)
        except queue.Empty:
            got = None
        check(got == '{"kind":"graph","action":"reloaded"}', "the import reaches the event stream: %s" % got)
        got = None
        for _ in range(50):
            got = driver.run("return window.__e2eEvents;", sync=True)
            if got:
                break
            time.sleep(0.1)
        check(got == [["api:graph-changed", "null"]], "the import tells the page: %s" % got)
        stream.close()
        two = os.path.join(root, "two.bin")
        reply = driver.run(CALL, "write_binary_file", {"path": two, "bytes": [0, 255]})
        check(reply == {"ok": True, "value": None} and open(two, "rb").read() == b"\x00\xff",
              "write_binary_file writes two bytes: %s" % reply)
        big = os.path.join(root, "big.bin")
        reply = driver.run(CALL, "write_binary_file", {"path": big, "bytes": [256]})
        check(reply.get("ok") is False and not os.path.exists(big), "a byte of 256 is refused: %s" % reply)
        for name in ("Trace", "trac"):
            reply = driver.run(CALL, name, {"seedId": node, "direction": "downstream"})
            check(reply == {"ok": False, "error": "Command %s not found" % name}, "%s is refused: %s" % (name, reply))
        cases = [
            ("no_such_command", {}, "Command no_such_command not found"),
            ("Get_build_info", {}, "Command Get_build_info not found"),
            ("shell:clipboard_clear", {}, "Command shell:clipboard_clear not found"),
            ("shell:open_url", {"url": "file:///etc/passwd"}, "Not allowed to open url file:///etc/passwd"),
            ("shell:open_url", {"url": "ftp://example.invalid/"}, "Not allowed to open url ftp://example.invalid/"),
        ]
        for cmd, args, error in cases:
            reply = driver.run(CALL, cmd, args)
            check(reply == {"ok": False, "error": error}, "%s %s is refused: %s" % (cmd, json.dumps(args), reply))

        text = "Tessarin clipboard \u2713 line\nbreak"
        reply = driver.run(CALL, "shell:clipboard_write_text", {"text": text})
        check(reply == {"ok": True, "value": None}, "clipboard text is written")
        reply = driver.run(CALL, "shell:clipboard_read_text", {})
        check(reply == {"ok": True, "value": text}, "clipboard text reads back: %s" % reply)

        # The page's own dialogs and new windows are refused; navigation stays on our scheme.
        got = driver.run("window.alert('x'); return [window.confirm('y'), window.open('tessarin://localhost/index.html')];",
                         sync=True)
        check(got == [False, None], "alert shows nothing, confirm answers false, window.open gives null: %s" % got)
        driver.run("window.location.href = 'https://example.invalid/'; return 1;", sync=True)
        time.sleep(0.5)
        check(driver.url() == "tessarin://localhost/index.html", "navigation away from our scheme is refused")

        # Local files by path, with a byte range.
        media = os.path.join(root, "clip bytes.bin")
        with open(media, "wb") as f:
            f.write(bytes(range(256)) * 4)
        fetch = """
const done = arguments[arguments.length - 1];
const url = 'tessarin-file://localhost/' + encodeURIComponent(arguments[0]);
Promise.all([
  fetch(url).then(async (r) => [r.status, (await r.arrayBuffer()).byteLength]),
  fetch(url, {headers: {Range: 'bytes=2-5'}}).then(async (r) =>
    [r.status, r.headers.get('content-range'), Array.from(new Uint8Array(await r.arrayBuffer()))]),
]).then(done, (e) => done({thrown: String(e)}));
"""
        got = driver.run(fetch, media)
        check(got == [[200, 1024], [206, "bytes 2-5/1024", [2, 3, 4, 5]]], "local file, whole and ranged: %s" % got)

        # Events from native code, and the close request offered to the page.
        driver.run("window.__e2eEvents = []; window.__tessarinEmit = (n, p) => window.__e2eEvents.push([n, p]); return 1;",
                   sync=True)
        reply = driver.run(CALL, "shell:close_handler", {"enabled": True})
        check(reply == {"ok": True, "value": None}, "close handler switched on")
        subprocess.run([ARGS.xclose, "Tessarin"], check=True)
        got = None
        for _ in range(50):
            got = driver.run("return window.__e2eEvents;", sync=True)
            if got:
                break
            time.sleep(0.1)
        check(got == [["shell:close-requested", "null"]], "close request reaches the page as an event: %s" % got)
        check(window_exists(), "the window stays open while the page decides")
        driver.run(CALL, "shell:window_destroy", {})
        check(wait_for(lambda: not window_exists(), 10), "shell:window_destroy closes the window")
    finally:
        driver.close()


TIME = r"\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00\] "


def phase_crash():
    cases = [
        # a damaged tab list: the reader's error with its place
        ("tabs.json", '{"activeTabId": "a", "tabs": [', "EOF while parsing a list at line 1 column 30"),
        ("tabs.json", '{"tabs": []}', "missing field `activeTabId` at line 1 column 12"),
        # a folder that cannot be made
        ("projects", None, "File exists (os error 17)"),
    ]
    for what, content, error in cases:
        root, env = fresh_env("crash")
        data = data_folder(env)
        os.makedirs(os.path.join(data, "logs"))
        if what == "projects":
            with open(os.path.join(data, "projects"), "w") as f:
                f.write("not a folder")
        else:
            write_api_config(env, free_port())
            with open(os.path.join(data, "projects", what), "w") as f:
                f.write(content)
        proc = subprocess.run([ARGS.app], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=60)
        check(proc.returncode == 101, "%s: the start fails with exit code 101 (got %d)" % (error, proc.returncode))
        crash = os.path.join(data, "logs", "crash.log")
        text = open(crash).read() if os.path.exists(crash) else ""
        record = re.compile("^" + TIME + r"panicked at src/shell/shell\.cpp:\d+:\d+:\n" +
                            re.escape("Failed to setup app: error encountered during setup hook: " + error) + "\n$")
        check(record.match(text) is not None, "crash.log holds exactly the record: %r" % text)
        check(text != "" and (text + "\n") in proc.stderr, "the record and an empty line go to the error stream")
        if content is not None:
            with open(os.path.join(data, "projects", what)) as f:
                check(f.read() == content, "the damaged %s is left as it was" % what)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--xclose", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--only", choices=["start", "driver", "crash"])
    ARGS = parser.parse_args()
    os.makedirs(ARGS.work, exist_ok=True)
    for name, phase in (("start", phase_start), ("driver", phase_driver), ("crash", phase_crash)):
        if ARGS.only in (None, name):
            print("== " + name, flush=True)
            phase()
    print("%d passed, %d failed" % (PASSED[0], len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
