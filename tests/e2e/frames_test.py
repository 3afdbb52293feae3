"""Only the app's own top-level page reaches the command bridge: frames inserted into the page are
refused by the page's Content-Security-Policy and by the native side. One app start."""
import json
import os
import struct
import zlib

from selenium.webdriver.common.by import By

import support

PAGE = "tessarin://localhost/index.html"
PROVOKES_POLICY_REFUSALS = True
REFUSED = {"ok": False, "error": "commands are accepted from Tessarin's own top-level page only"}

# Both ways a frame's script could try: the page world's handler and the top page's relay.
FRAME_CALLS = """
const done = arguments[arguments.length - 1];
const [path] = arguments;
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessarin;
const viaHandler = (cmd, args) => handler ? handler.postMessage({cmd, args}) : Promise.resolve('no handler');
const viaTop = (cmd, args) => { try { return window.parent.__tessarinPost({cmd, args}); }
                                catch (e) { return Promise.resolve('thrown ' + e.name); } };
const calls = [viaHandler('get_build_info', {}), viaHandler('write_binary_file', {path, bytes: [1]})];
if (window.parent !== window) calls.push(viaTop('get_build_info', {}));
Promise.all(calls).then(done, (e) => done('rejected ' + e));
"""

# A data: document whose own script makes the calls and reports to the page.
DATA_DOC = ("<script>const h = window.webkit && window.webkit.messageHandlers.tessarin;"
            "parent.postMessage('data frame ran', '*');"
            "if (h) h.postMessage({cmd: 'write_binary_file', args: {path: %s, bytes: [1]}})"
            ".then((r) => parent.postMessage(JSON.stringify(r), '*'));</script>")


def insert_frames(driven, data_path, srcdoc_path):
    doc = DATA_DOC % json.dumps(data_path)
    driven.js("""
window.__frameNotes = [];
window.addEventListener('message', (e) => window.__frameNotes.push(String(e.data)));
document.addEventListener('securitypolicyviolation', (e) =>
  window.__frameNotes.push(e.violatedDirective + ' ' + e.blockedURI));
const a = document.createElement('iframe');
a.id = 'e2e-data'; a.src = 'data:text/html,' + encodeURIComponent(arguments[0]);
document.body.appendChild(a);
const b = document.createElement('iframe');
b.id = 'e2e-srcdoc'; b.sandbox = 'allow-scripts'; b.srcdoc = arguments[1];
document.body.appendChild(b);
""", doc, doc.replace(json.dumps(data_path), json.dumps(srcdoc_path)))


def in_frame(driven, frame_id, script, *args):
    driven.driver.switch_to.frame(driven.driver.find_element(By.ID, frame_id))
    try:
        return driven.driver.execute_async_script(script, *args)
    finally:
        driven.driver.switch_to.default_content()


def test_the_policy_header_comes_with_the_page(driven):
    assert support.wait_for(lambda: driven.driver.current_url == PAGE, 20)
    policy = driven.driver.execute_async_script("""
const done = arguments[arguments.length - 1];
fetch('tessarin://localhost/index.html').then((r) => done(r.headers.get('content-security-policy')),
                                              (e) => done('failed ' + e));
""")
    directives = {d.split()[0]: d.split()[1:] for d in policy.split("; ")}
    assert directives["frame-src"] == ["'none'"] and directives["object-src"] == ["'none'"]
    assert directives["script-src"] == ["'self'"]


def test_frames_in_the_page_are_refused_and_write_nothing(driven):
    data_path = os.path.join(driven.root, "from-data-frame.bin")
    srcdoc_path = os.path.join(driven.root, "from-srcdoc-frame.bin")
    insert_frames(driven, data_path, srcdoc_path)
    # The policy keeps the data: document out and the sandboxed document's script from running.
    def refused(refusals):
        return (any("Refused to load data:text/html" in r and "frame-src" in r for r in refusals)
                and any("about:srcdoc" in r and "script-src" in r for r in refusals))

    assert support.wait_for(lambda: refused(driven.policy_refusals()), 10)
    assert driven.js("return window.__frameNotes;") == ["frame-src data"]
    assert in_frame(driven, "e2e-srcdoc", "arguments[arguments.length - 1](self.origin);") == "null"

    # What runs in the frames anyway (here: driven from outside) gets the refusal natively.
    got = in_frame(driven, "e2e-srcdoc", FRAME_CALLS, srcdoc_path)
    assert got == [REFUSED, REFUSED, "thrown SecurityError"]
    got = in_frame(driven, "e2e-data", FRAME_CALLS, data_path)
    assert got[:2] == [REFUSED, REFUSED]
    assert not os.path.exists(data_path) and not os.path.exists(srcdoc_path)
    assert driven.js("return window.__frameNotes;") == ["frame-src data"], "no frame's script reported"


def test_the_top_page_still_calls_commands(driven):
    path = os.path.join(driven.root, "from-page.bin")
    assert driven.call("get_build_info")["ok"] is True
    assert driven.call("write_binary_file", {"path": path, "bytes": [7, 8]}) == {"ok": True, "value": None}
    assert open(path, "rb").read() == b"\x07\x08"
    # The page world's own handler refuses even the top page: only the relay is accepted.
    direct = driven.driver.execute_async_script(
        "window.webkit.messageHandlers.tessarin.postMessage({cmd: 'get_build_info', args: {}})"
        ".then(arguments[arguments.length - 1]);")
    assert direct == REFUSED


# The kinds of loads the interface makes, and one it must not make (to a foreign host).
LOADS = """
const done = arguments[arguments.length - 1];
const [png, port] = arguments;
const api = 'http://127.0.0.1:' + port;
const style = document.createElement('style');
style.textContent = '#e2e-styled { outline-style: dotted; }';
document.head.appendChild(style);
const styled = document.createElement('div');
styled.id = 'e2e-styled';
document.body.appendChild(styled);
const image = (src) => new Promise((resolve) => {
  const img = new Image();
  img.onload = () => resolve('loaded'); img.onerror = () => resolve('error'); img.src = src;
});
const source = new EventSource(api + '/api/events');
const socket = new WebSocket('ws://127.0.0.1:' + port + '/ws');
Promise.all([
  image('tessarin-file://localhost/' + encodeURIComponent(png)),
  image(api + '/api/ping'),
  fetch(api + '/api/ping', {mode: 'no-cors'}).then((r) => r.type, (e) => String(e)),
  fetch('https://example.invalid/').then(() => 'fetched', (e) => e.name),
]).then((got) => {
  source.close(); socket.close();
  done([...got, getComputedStyle(styled).outlineStyle]);
});
"""


def tiny_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))


def test_the_policy_keeps_what_the_interface_loads(driven):
    png = os.path.join(driven.root, "pixel.png")
    with open(png, "wb") as f:
        f.write(tiny_png())
    before = len(driven.policy_refusals())
    got = driven.driver.execute_async_script(LOADS, png, driven.api.port)
    assert got[0] == "loaded" and got[2] == "opaque" and got[3] == "TypeError" and got[4] == "dotted"
    # The foreign host is the only load refused (the image of a non-image answer merely fails).
    assert support.wait_for(lambda: len(driven.policy_refusals()) > before, 5)
    new = driven.policy_refusals()[before:]
    assert len(new) == 1 and "https://example.invalid/" in new[0] and "connect-src" in new[0], new
