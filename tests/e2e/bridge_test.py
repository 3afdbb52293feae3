"""The command bridge of the real window, driven through WebKitWebDriver: the built page,
command answers and refusals, the local API beside it, shell operations, events and the
close request. The cases run in order on one app start; the last one closes the window."""
import json
import os
import time

from selenium.common.exceptions import WebDriverException

import support

PAGE = "tessarin://localhost/index.html"


def test_the_built_page_shows_the_tab_bar(driven):
    assert support.wait_for(lambda: driven.driver.current_url == PAGE, 20)
    shown = driven.wait_js(
        "const e = document.querySelector('.tab-bar__tab-name');"
        "return [document.title, e ? e.textContent : null, typeof window.__tessarinEmit];",
        ["Tessarin", "Project 1", "function"], 20)
    assert shown == ["Tessarin", "Project 1", "function"]
    assert driven.call("get_build_info") == {"ok": True, "value": {"version": "0.9.13", "buildDate": "2026-06-16"}}


def test_commands_answer_through_the_bridge(driven):
    assert driven.call("delete_node") == {
        "ok": False, "error": "invalid args `id` for command `delete_node`: command delete_node missing required key id"}
    reply = driven.call("get_tabs")
    assert reply["ok"] and [t["name"] for t in reply["value"]] == ["Project 1"]
    reply = driven.call("create_node", {"input": {"title": "E2E", "x": 1, "y": 2}})
    assert reply["ok"] and reply["value"]["title"] == "E2E"
    reply = driven.call("set_node_size", {"id": reply["value"]["id"], "width": 120})
    assert reply["ok"] and reply["value"]["width"] == 120 and reply["value"]["height"] is None


def test_the_local_api_sees_the_page_and_tells_it(driven):
    api = driven.api
    assert api.request("GET", "/api/ping")[0] == 200
    stream, events = api.events()
    try:
        assert stream.status == 200 and stream.getheader("Content-Type") == "text/event-stream"
        assert driven.call("publish_change") == {"ok": True, "value": None}
        assert support.next_line(events) == '{"kind":"graph","action":"changed"}'
        status, body = api.request("GET", "/api/stats")
        assert status == 200 and json.loads(body) == {"nodes": 1, "edges": 0, "regions": 0, "links": 0, "media": 0}
        status, graph = api.request("GET", "/api/graph")
        assert status == 200 and [n["title"] for n in json.loads(graph)["nodes"]] == ["E2E"]
        driven.js("window.__e2eEvents = []; const emit = window.__tessarinEmit;"
                  "window.__tessarinEmit = (n, p) => { window.__e2eEvents.push([n, p]); emit(n, p); };")
        assert api.request("POST", "/api/import", graph)[0] == 204
        # The page's own change notices (sent shortly after its lists change) may come first.
        line = support.next_line(events)
        while line == '{"kind":"graph","action":"changed"}':
            line = support.next_line(events)
        assert line == '{"kind":"graph","action":"reloaded"}'
        got = driven.wait_js("return window.__e2eEvents;", lambda v: bool(v))
        assert got[0] == ["api:graph-changed", "null"]
    finally:
        stream.close()


def test_binary_files_and_refused_commands(driven):
    two = os.path.join(driven.root, "two.bin")
    assert driven.call("write_binary_file", {"path": two, "bytes": [0, 255]}) == {"ok": True, "value": None}
    assert open(two, "rb").read() == b"\x00\xff"
    big = os.path.join(driven.root, "big.bin")
    assert driven.call("write_binary_file", {"path": big, "bytes": [256]})["ok"] is False
    assert not os.path.exists(big)
    for name in ("Trace", "trac"):
        assert driven.call(name, {"seedId": "x", "direction": "downstream"}) == {
            "ok": False, "error": "Command %s not found" % name}
    cases = [
        ("no_such_command", {}, "Command no_such_command not found"),
        ("Get_build_info", {}, "Command Get_build_info not found"),
        ("shell:clipboard_clear", {}, "Command shell:clipboard_clear not found"),
        ("shell:open_url", {"url": "file:///etc/passwd"}, "Not allowed to open url file:///etc/passwd"),
        ("shell:open_url", {"url": "ftp://example.invalid/"}, "Not allowed to open url ftp://example.invalid/"),
    ]
    for cmd, args, error in cases:
        assert driven.call(cmd, args) == {"ok": False, "error": error}, cmd


def test_clipboard_text_round_trip(driven):
    text = "Tessarin clipboard \u2713 line\nbreak"
    assert driven.call("shell:clipboard_write_text", {"text": text}) == {"ok": True, "value": None}
    assert driven.call("shell:clipboard_read_text") == {"ok": True, "value": text}


def test_page_dialogs_new_windows_and_navigation_are_refused(driven):
    got = driven.js("window.alert('x'); return [window.confirm('y'), window.open('%s')];" % PAGE)
    assert got == [False, None]
    driven.js("window.location.href = 'https://example.invalid/';")
    time.sleep(0.5)
    assert driven.driver.current_url == PAGE


def test_local_files_whole_and_ranged(driven):
    media = os.path.join(driven.root, "clip bytes.bin")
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
    assert driven.driver.execute_async_script(fetch, media) == [[200, 1024], [206, "bytes 2-5/1024", [2, 3, 4, 5]]]


def test_the_close_request_goes_to_the_page_last(driven, paths):
    driven.js("window.__e2eEvents = []; window.__tessarinEmit = (n, p) => window.__e2eEvents.push([n, p]);")
    assert driven.call("shell:close_handler", {"enabled": True}) == {"ok": True, "value": None}
    paths.close_window()
    got = driven.wait_js("return window.__e2eEvents;", lambda v: bool(v))
    assert got == [["shell:close-requested", "null"]]
    assert paths.window_exists(), "the window stays open while the page decides"
    try:
        driven.call("shell:window_destroy")
    except WebDriverException:
        pass  # the page may go before its answer is read
    assert support.wait_for(lambda: not paths.window_exists(), 10)
