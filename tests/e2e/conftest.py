"""Fixtures of the window suite: the real app in its own workspace under Xvfb, a Selenium
session on WebKitWebDriver, the app's local API, and an answerer for native file dialogs.
Run inside xvfb-run and dbus-run-session with Debian's /usr/bin/python3."""
import os
import signal
import subprocess
import threading
import time

import pytest
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.options import ArgOptions

import support


# The window composites nothing where GL is drawn in software, and then the engine takes a screenshot
# after its next rendering update, which a still page never makes: an invisible pixel that changes for
# a moment brings one.
NUDGE = """
let dot = document.getElementById('e2e-screenshot-nudge');
if (!dot) {
  dot = document.createElement('div');
  dot.id = 'e2e-screenshot-nudge';
  Object.assign(dot.style, {position: 'fixed', left: '0', top: '0', width: '1px', height: '1px',
                            opacity: '0.01', pointerEvents: 'none', zIndex: '2147483647'});
  document.documentElement.appendChild(dot);
}
const end = performance.now() + 1500;
const tick = () => {
  dot.style.background = dot.style.background === 'black' ? 'white' : 'black';
  if (performance.now() < end) requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
"""


# A new session starts the app and waits for its page; a start that takes longer has hung.
SESSION_START_LIMIT = 90


class WindowDriver(webdriver.Remote):
    """A Selenium session whose screenshots come whatever the page does meanwhile."""

    def get_screenshot_as_base64(self):
        try:
            self.execute_script(NUDGE)
        except WebDriverException:
            pass  # a page on its way still paints when it arrives
        return super().get_screenshot_as_base64()


def pytest_addoption(parser):
    parser.addoption("--app", required=True, help="the tessarin binary")
    parser.addoption("--xclose", required=True, help="the helper that sends a window its close")
    parser.addoption("--work", required=True, help="a folder for the runs' workspaces")


class Paths:
    def __init__(self, config):
        self.app = config.getoption("--app")
        self.xclose = config.getoption("--xclose")
        # Absolute: the app ignores a relative XDG_DATA_HOME and would use the shared ~/.local/share.
        self.work = os.path.abspath(config.getoption("--work"))
        os.makedirs(self.work, exist_ok=True)

    def window_exists(self, title="Tessarin"):
        return subprocess.run([self.xclose, "--exists", title]).returncode == 0

    def close_window(self, title="Tessarin"):
        """Sends the window the close a click on its close button sends."""
        subprocess.run([self.xclose, title], check=True)


@pytest.fixture(scope="session")
def paths(pytestconfig):
    return Paths(pytestconfig)


class PlainCapabilities(ArgOptions):
    """Exactly the given capabilities: a browserName, which the WebKitGTK options add, fails to match."""

    def __init__(self, caps):
        super().__init__()
        self._plain = caps

    def to_capabilities(self):
        return dict(self._plain)

    @property
    def default_capabilities(self):
        return {}


# Posts one call through the page's bridge and hands back its reply envelope.
CALL = """
const done = arguments[arguments.length - 1];
window.__tessarinPost({cmd: arguments[0], args: arguments[1]})
  .then((reply) => done(reply), (e) => done({thrown: String(e)}));
"""


class Driven:
    """The app started by WebKitWebDriver in its own workspace, with its API on a free port and
    `env` added to its environment. With record_exit the app runs under a small script that writes
    down its exit code."""

    def __init__(self, paths, name, record_exit=False, env=None):
        self.paths = paths
        self.root, self.env = support.fresh_env(paths.work, name)
        self.env.update(env or {})
        self.binary, self.exit_file = paths.app, None
        if record_exit:
            self.exit_file = os.path.join(self.root, "exit-code")
            self.binary = os.path.join(self.root, "app.sh")
            with open(self.binary, "w") as f:
                f.write('#!/bin/sh\n"%s" "$@"\necho $? > "%s"\n' % (paths.app, self.exit_file))
            os.chmod(self.binary, 0o755)
        self.api = support.Api(support.free_port(), support.new_token())
        support.write_api_config(self.env, self.api.port, self.api.token)
        self.projects = support.projects_folder(self.env)
        self.logs = os.path.join(support.data_folder(self.env), "logs")
        # The app's output, with its page's console under automation, is kept in a file.
        self.output_path = os.path.join(self.root, "output.log")
        self.service, self.driver = None, None
        try:
            self._serve()
            self._start()
        except BaseException:
            self.close()
            raise

    def _serve(self):
        port = support.free_port()
        with open(self.output_path, "ab") as output:
            self.service = subprocess.Popen(["WebKitWebDriver", "--port=%d" % port],
                                            env={**self.env, "TESSARIN_AUTOMATION": "1"}, stdin=subprocess.DEVNULL,
                                            stdout=output, stderr=output)
        self.url = "http://127.0.0.1:%d" % port
        assert support.wait_for(lambda: self._reachable(port), 20), "WebKitWebDriver is up"

    def _start(self):
        """Starts the app in a new session. A start that hangs (the engine's inspector failing to bind the
        port the driver chose waits for ever) or fails is tried once more with a fresh driver."""
        if self.exit_file and os.path.exists(self.exit_file):
            os.remove(self.exit_file)
        try:
            self.driver = self._session()
        except (TimeoutError, WebDriverException) as e:
            print("the app's session did not start (%s); starting a fresh driver" % e)
            self._end_service()
            self._serve()
            self.driver = self._session()
        self.driver.set_script_timeout(30)

    def _session(self):
        caps = {"webkitgtk:browserOptions": {"binary": self.binary, "args": []}}
        made = {}

        def run():
            try:
                made["driver"] = WindowDriver(command_executor=self.url, options=PlainCapabilities(caps))
            except BaseException as e:
                made["error"] = e

        starter = threading.Thread(target=run, daemon=True)
        starter.start()
        starter.join(SESSION_START_LIMIT)
        if starter.is_alive():
            raise TimeoutError("no session within %d s" % SESSION_START_LIMIT)
        if "error" in made:
            raise made["error"]
        return made["driver"]

    def _end_service(self):
        """Ends the driver and every app it started."""
        for pid in reversed(support.descendants(self.service.pid)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        support.stop_process(self.service)

    def exit_code(self, timeout=30):
        """The recorded exit code of the app once it has ended, or None."""
        if not support.wait_for(lambda: os.path.exists(self.exit_file) and os.path.getsize(self.exit_file), timeout):
            return None
        with open(self.exit_file) as f:
            return int(f.read())

    def restart(self):
        """Ends the app if it still runs (its window goes without asking the page) and starts it again
        on the same workspace."""
        try:
            self.driver.quit()
        except Exception:
            pass  # the app had already ended
        self.driver = None
        assert support.wait_for(lambda: not support.children(self.service.pid), 20), "the first app has ended"
        self._start()

    @staticmethod
    def _reachable(port):
        import socket
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            return False

    def call(self, cmd, args=None):
        """One command through the page's bridge: its reply envelope."""
        return self.driver.execute_async_script(CALL, cmd, args or {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_js(self, script, want, timeout=10, *args):
        """Polls a script until it answers `want` (or a predicate holds); the last answer. A script that
        fails while the page re-renders is tried again; if its last try failed, that error is raised."""
        got = [None]
        error = [None]

        def check():
            try:
                got[0] = self.js(script, *args)
            except WebDriverException as e:
                error[0] = e
                return False
            error[0] = None
            return want(got[0]) if callable(want) else got[0] == want

        if not support.wait_for(check, timeout) and error[0] is not None:
            raise error[0]
        return got[0]

    def policy_refusals(self):
        """What the page's Content-Security-Policy refused so far, as its console reported it."""
        with open(self.output_path, errors="replace") as f:
            return [line for line in f if "Content Security Policy" in line]

    def tabs_file(self):
        return support.read_json(os.path.join(self.projects, "tabs.json"))

    def close(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                pass
            self.driver = None
        if self.service is not None:
            support.stop_process(self.service)


@pytest.fixture(scope="module")
def driven(paths, request):
    """One app start for the whole module; the page's policy refuses nothing the interface loads
    unless the module says it provokes refusals."""
    app = Driven(paths, request.module.__name__)
    yield app
    app.close()
    if not getattr(request.module, "PROVOKES_POLICY_REFUSALS", False):
        assert app.policy_refusals() == []


@pytest.fixture
def answer_dialog():
    """Answers the native file dialog titled so with a path (None: Escape), from outside, as a user
    would (xdotool). An open dialog takes the path in its location entry (Ctrl+L): typed into its
    file list, the first "/" opens the entry and the next character is lost."""
    threads = []

    def answer(title, path, timeout=20, opening=False):
        def run():
            deadline = time.time() + timeout
            ids = support.windows_named(title)
            while not ids and time.time() < deadline:
                time.sleep(0.1)
                ids = support.windows_named(title)
            if not ids:
                return
            win = ids[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", win])
            if path is None:
                subprocess.run(["xdotool", "key", "Escape"])
                return
            if opening:
                time.sleep(0.5)  # the dialog takes no keys until its file list is up
                subprocess.run(["xdotool", "key", "ctrl+l"])
            subprocess.run(["xdotool", "key", "ctrl+a"])
            subprocess.run(["xdotool", "type", path])
            time.sleep(0.5)  # a Return while the entry still completes the path is taken by the completion
            subprocess.run(["xdotool", "key", "Return"])

        t = threading.Thread(target=run, daemon=True)
        t.start()
        threads.append(t)
        return t

    yield answer
    for t in threads:
        t.join(30)
