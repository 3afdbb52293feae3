"""First start of the real window, second starts that hand over, and closing through the page."""
import os
import re
import sqlite3
import stat
import subprocess
import time

import pytest

import support
from conftest import Driven

UUID = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
API_LINE = re.compile(r"^\[Tessarin API\] (Listening on http://127\.0\.0\.1:(\d+)|Failed to bind on .*)$")
CPU_PAINTING = "WEBKIT_SKIA_ENABLE_CPU_RENDERING"


def distinct_colours(png):
    out = subprocess.run(["identify", "-format", "%k", png], capture_output=True, text=True)
    return int(out.stdout.strip() or 0)


@pytest.fixture(scope="module")
def started(paths):
    root, env = support.fresh_env(paths.work, "start")
    port = support.free_port()
    support.write_api_config(env, port)
    app = support.AppProcess(paths.app, env)
    yield root, env, port, app
    app.stop()


def test_first_start_makes_the_workspace(started):
    root, env, port, app = started
    m = app.wait_line(API_LINE)
    assert m is not None and m.group(2) == str(port), "logs \"[Tessarin API] Listening on http://127.0.0.1:%d\"" % port
    data = support.data_folder(env)
    assert stat.S_IMODE(os.stat(data).st_mode) == 0o700
    for sub in ("logs", "projects"):
        assert os.path.isdir(os.path.join(data, sub))
    projects = support.projects_folder(env)
    dbs = [n for n in os.listdir(projects) if n.endswith(".db")]
    assert len(dbs) == 1 and UUID.match(dbs[0][:-3]), dbs
    tab = dbs[0][:-3]
    expected = ('{\n  "activeTabId": "%s",\n  "tabs": [\n    {\n      "id": "%s",\n'
                '      "name": "Project 1",\n      "savePath": null,\n      "order": 0\n    }\n  ]\n}') % (tab, tab)
    with open(os.path.join(projects, "tabs.json"), "rb") as f:
        assert f.read() == expected.encode()
    with sqlite3.connect("file:%s?mode=ro" % os.path.join(projects, dbs[0]), uri=True) as conn:
        assert conn.execute("SELECT count(*) FROM presets").fetchone()[0] == 5


def test_the_window_shows_the_page(started, paths):
    root = started[0]
    assert support.wait_for(paths.window_exists), "window \"Tessarin\" is shown"
    shot = os.path.join(root, "window.png")

    def painted():  # the page has drawn more than a blank view
        subprocess.run(["import", "-window", "root", shot], check=True)
        return distinct_colours(shot) > 16

    assert support.wait_for(painted, 30, 0.5), shot


def web_process_painting(pid):
    """The CPU painting variable in the environment of the web process somewhere under `pid`."""
    def find(parent):
        for child in support.descendants(parent):
            with open("/proc/%d/cmdline" % child, "rb") as f:
                if os.path.basename(f.read().split(b"\0")[0]) == b"WebKitWebProcess":
                    return child
        return None
    web = [None]
    assert support.wait_for(lambda: web.__setitem__(0, find(pid)) or web[0], 30), "a web process runs"
    with open("/proc/%d/environ" % web[0], "rb") as f:
        entries = dict(e.split(b"=", 1) for e in f.read().split(b"\0") if b"=" in e)
    value = entries.get(CPU_PAINTING.encode())
    return value.decode() if value is not None else None


def test_the_page_paints_on_the_cpu_under_software_gl_unless_the_user_chose(started, paths):
    # Xvfb's GL is Mesa's software renderer.
    assert web_process_painting(started[3].proc.pid) == os.environ.get(CPU_PAINTING, "1")
    chosen = Driven(paths, "painting", env={CPU_PAINTING: "0"})
    try:
        assert web_process_painting(chosen.service.pid) == "0"
    finally:
        chosen.close()


@pytest.mark.parametrize("bus", ["with a session bus", "without a session bus"])
def test_a_second_start_hands_over_and_changes_nothing(started, paths, bus):
    root, env, _, app = started
    assert support.wait_for(paths.window_exists)
    extra = {} if bus == "with a session bus" else {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus")}
    before = support.snapshot(env["XDG_DATA_HOME"])
    started_at = time.time()
    second = subprocess.run([paths.app, os.path.join(root, "ignored.tessarin")], env={**env, **extra},
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    assert second.returncode == 0, "after %.2f s" % (time.time() - started_at)
    assert support.snapshot(env["XDG_DATA_HOME"]) == before
    assert app.proc.poll() is None and paths.window_exists()


def test_the_close_button_ends_the_process_through_the_page(started, paths):
    app = started[3]
    assert support.wait_for(paths.window_exists)
    paths.close_window()
    assert app.proc.wait(20 * support.SLOW) == 0
