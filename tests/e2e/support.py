"""Helpers of the window suite: private workspaces, the app's processes, its local API."""
import hashlib
import http.client
import json
import os
import queue
import re
import shutil
import socket
import stat
import subprocess
import threading
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

API_TOKEN_PREFIX = "e2e-"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Limits are stretched on slow machines (CI runs on two cores): a wait still ends as soon as its
# condition holds, so only a failing wait takes longer.
SLOW = float(os.environ.get("TESSARIN_E2E_SLOW", "3"))


def wait_for(pred, timeout=20, step=0.1):
    end = time.time() + timeout * SLOW
    while time.time() < end:
        if pred():
            return True
        time.sleep(step)
    return False


def session_test_address(block):
    """A loopback address of its own for this run in 127.<block>.x.y, for the app's test-only
    session address setting: runs in other checkouts never hold its port, and modules given
    different blocks never share one."""
    pid = os.getpid()
    return "127.%d.%d.%d" % (block, (pid >> 8) & 0xFF, (pid & 0xFF) | 1)


def fresh_env(work, name):
    """A private XDG_DATA_HOME and XDG_RUNTIME_DIR under the work folder, and the environment using them."""
    root = os.path.join(work, name)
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


def projects_folder(env):
    return os.path.join(data_folder(env), "projects")


def write_api_config(env, port, token=""):
    # The API port comes from the workspace file, so parallel runs never share one.
    os.makedirs(data_folder(env), mode=0o700, exist_ok=True)
    os.makedirs(projects_folder(env), exist_ok=True)
    with open(os.path.join(projects_folder(env), "api_config.json"), "w") as f:
        f.write('{\n  "enabled": %s,\n  "token": "%s",\n  "port": %d\n}'
                % ("true" if token else "false", token, port))


def new_token():
    return API_TOKEN_PREFIX + hashlib.sha256(os.urandom(16)).hexdigest()[:24]


def read_json(path):
    with open(path) as f:
        return json.load(f)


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

    def graph(self):
        """The stored graph as GET /api/graph answers it."""
        status, body = self.request("GET", "/api/graph")
        assert status == 200
        return json.loads(body)

    def events(self):
        """An open event stream: the response and a queue of its data lines, read by a thread."""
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
            except (OSError, ValueError, AttributeError):  # closed from another thread
                pass

        threading.Thread(target=pump, daemon=True).start()
        return resp, lines


def next_line(lines, timeout=10):
    try:
        return lines.get(timeout=timeout)
    except queue.Empty:
        return None


def windows_named(title):
    """The X windows whose name is the title, literally. xdotool exits on an X error when a window
    goes while it walks the tree, so such a search is run again."""
    literal = re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", title)
    for _ in range(20):
        found = subprocess.run(["xdotool", "search", "--name", literal], capture_output=True, text=True)
        if "X Error" not in found.stderr:
            return found.stdout.split()
        time.sleep(0.05)
    raise AssertionError("xdotool kept failing: " + found.stderr)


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


def children(pid):
    """The ids of the running processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z" and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def descendants(pid):
    """The ids of the running processes anywhere below pid, each before its own children."""
    found = []
    for child in children(pid):
        found += [child, *descendants(child)]
    return found


def stop_process(proc):
    """Ends a process this suite started: terminated, killed after 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


class CollectedLines:
    """A started process and one of its output streams, collected line by line as it comes."""

    def __init__(self, proc, stream):
        self.proc = proc
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()

    def stop(self):
        stop_process(self.proc)


class AppProcess(CollectedLines):
    """One started `tessarin`, its standard error stream collected line by line."""

    def __init__(self, binary, env, args=()):
        proc = subprocess.Popen([binary, *args], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        super().__init__(proc, proc.stderr)

    def wait_line(self, pattern, timeout=30):
        end = time.time() + timeout * SLOW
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


BUTTON = """
const [scope, label] = arguments;
return [...document.querySelectorAll(scope + ' button')]
  .find((b) => b.textContent.trim() === label || b.title === label) ?? null;
"""


def button(driven, scope, label):
    """A button under `scope` by its text or tooltip, found in one step and waited for (the page
    re-renders, so an element found earlier can be gone)."""
    found = driven.wait_js(BUTTON, lambda b: b is not None, 10, scope, label)
    assert found is not None, "no button %s in %s" % (label, scope)
    return found


def panel_button(driven, label):
    return button(driven, ".detail-panel", label)


def dialog_button(driven, label):
    return button(driven, "[role=dialog]", label)


def menu_item(driver, menu, item):
    """Opens the workspace menu titled so and finds its item by label."""
    for title in driver.find_elements(By.CSS_SELECTOR, ".menubar__menu"):
        if title.text.split("\n")[0] == menu:
            title.click()
            break
    rows = [r for r in driver.find_elements(By.CSS_SELECTOR, ".menu-dropdown__item")
            if r.find_element(By.CSS_SELECTOR, ".menu-dropdown__label").text == item]
    assert rows, "no item %s in %s" % (item, menu)
    return rows[0]


def stored_places(driven):
    """Every stored node's place by id, as GET /api/graph answers it."""
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    return {n["id"]: (n["x"], n["y"]) for n in json.loads(body)["nodes"]}


def press_ctrl(driven, key):
    """Ctrl with the key, sent to the page."""
    ActionChains(driven.driver).key_down(Keys.CONTROL).send_keys(key).pause(0.2).key_up(Keys.CONTROL).perform()


# The map is drawn when a card element exists or the canvas's drawn layer reports painted cards.
MAP_DRAWN = """
return !!document.querySelector('.react-flow__node .node-card') ||
  [...document.querySelectorAll('canvas.compact-layer[data-cards]')].some((c) => Number(c.dataset.cards) > 0);
"""
MENUBAR_STAT = "return document.querySelector('.menubar__stat').textContent;"


def open_made_map(driven, make, cards, timeout=60):
    """Makes a map through the local API once the canvas is there, opens it again and waits until it is
    drawn; the stored places of its cards."""
    assert driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 30)
    make(driven.api)
    driven.driver.refresh()
    assert driven.wait_js(MAP_DRAWN, True, timeout)
    places = stored_places(driven)
    assert len(places) == cards
    return places
