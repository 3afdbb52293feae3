"""Card media in the real window: PDF previews, note cards, the audio player and its expanded
view, the Open button, a missing picture and a Markdown file. The graphs are imported through
the local API; the media files are made in a temporary folder. One app start for the module."""
import json
import math
import re
import os
import struct
import time
import wave
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from canvas_support import close_panel

CARDS = "return document.querySelectorAll('.react-flow__node').length;"
# Records the page's workers and whether each one answers (the web view keeps no resource
# timing entries for its own schemes, so the worker is watched where it starts).
WATCH_WORKERS = """
window.__workers = [];
const Base = window.Worker;
window.Worker = class extends Base {
  constructor(url, options) {
    super(url, options);
    const seen = { url: String(url), messages: 0 };
    this.addEventListener("message", () => seen.messages++);
    window.__workers.push(seen);
  }
};
"""


def media_dir(driven):
    folder = os.path.join(driven.root, "media")
    os.makedirs(folder, exist_ok=True)
    return folder


def write_pdf(path, width, height):
    """A one-page PDF of the given page size in points, with its cross-reference table."""
    content = b"0.2 0.5 0.9 rg 10 10 %d %d re f" % (width // 2, height // 2)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R >>" % (width, height),
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def write_wav(path, seconds):
    rate = 8000
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(800 * math.sin(i / 9))) for i in range(rate * seconds)))


def write_png(path, width, height):
    """An opaque amber picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\xff\xb0\x00" * width for _ in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def node(nid, kind, x, media=(), **over):
    n = {"id": nid, "title": "", "description": None, "eventDate": None, "dateAdded": "2026-01-01T00:00:00+00:00",
         "x": x, "y": 0, "color": None, "confidence": None, "impactMagnitude": None, "tags": [], "links": [],
         "media": [], "paramValues": [], "isPinned": False, "isExpandPinned": False, "zOrder": 0, "kind": kind,
         "width": None, "height": None, "renderMarkdown": True, "showThumbnail": True}
    for i, (src, src_type, media_type, label) in enumerate(media):
        n["media"].append({"id": "%s-m%d" % (nid, i), "nodeId": nid, "label": label, "src": src, "srcType": src_type,
                           "mediaType": media_type, "sortOrder": i, "showOnCard": True})
    n.update(over)
    return n


def api_up(driven):
    try:
        return driven.api.request("GET", "/api/ping")[0] == 200
    except OSError:
        return False


def show(driven, nodes):
    """Imports a graph of these nodes; the page reloads it on "api:graph-changed"."""
    assert support.wait_for(lambda: api_up(driven), 20)
    close_panel(driven)
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    graph = json.loads(body)
    graph.update(nodes=nodes, edges=[], regions=[])
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    assert driven.wait_js(CARDS, len(nodes), 20) == len(nodes)


def card(driven, nid):
    return driven.driver.find_element(By.CSS_SELECTOR, '.react-flow__node[data-id="%s"]' % nid)


def test_a_local_pdf_shows_its_first_page_and_starts_the_worker_only_then(driven):
    folder = media_dir(driven)
    write_pdf(os.path.join(folder, "wide.pdf"), 700, 333)
    write_pdf(os.path.join(folder, "small.pdf"), 250, 100)
    assert driven.wait_js("return !!document.querySelector('.app');", True, 20)
    driven.js(WATCH_WORKERS)
    show(driven, [node("wide", "file", 0, [(os.path.join(folder, "wide.pdf"), "file", "file", "")]),
                  node("small", "file", 300, [(os.path.join(folder, "small.pdf"), "file", "file", "")])])
    sizes = "return [...document.querySelectorAll('.file-preview__img')].filter((i) => i.complete)" \
            ".map((i) => [i.closest('.react-flow__node').dataset.id, i.naturalWidth, i.naturalHeight]);"
    got = driven.wait_js(sizes, lambda v: len(v) == 2, 30)
    assert sorted(got) == [["small", 500, 200], ["wide", 600, 286]]
    workers = driven.js("return window.__workers;")
    # One worker for every preview, started from the page's own scheme, and answering.
    assert len(workers) == 1, workers
    assert re.fullmatch(r"tessarin://localhost/assets/pdf\.worker\.min-[\w-]+\.mjs", workers[0]["url"]), workers
    assert workers[0]["messages"] > 0, workers
    time.sleep(0.5)
    driven.driver.save_screenshot(os.path.join(driven.root, "pdf-previews.png"))


def test_a_note_renders_markdown_and_stores_what_is_typed(driven):
    text = "# Plan\n- one\n- two\n\nSee [site](https://example.com/n)"
    show(driven, [node("note", "note", 0, description=text)])
    rendered = "const r = document.querySelector('.node-card__note-rendered');" \
               "return r && ['.md-h1', '.md-ul', '.md-link'].map((s) => !!r.querySelector(s));"
    assert driven.wait_js(rendered, [True, True, True]) == [True, True, True]
    driven.driver.save_screenshot(os.path.join(driven.root, "note.png"))
    body = driven.driver.find_element(By.CSS_SELECTOR, ".node-card__note-body")
    ActionChains(driven.driver).move_to_element(body).pause(0.2).double_click().perform()
    assert driven.wait_js("return document.activeElement?.className ?? '';", lambda v: "node-card__note-edit" in v)
    ActionChains(driven.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys("abc").perform()
    time.sleep(0.4)

    def description():
        reply = driven.call("get_all_nodes")
        assert reply["ok"]
        return reply["value"][0]["description"]

    assert support.wait_for(lambda: description() == "abc", 10), description()


AUDIO = "return document.querySelector('.node-card audio')"
VIEW_AUDIO = "return document.querySelector('.media-modal audio')"


def test_an_expanded_audio_item_plays_on_from_the_cards_position_and_hands_it_back(driven):
    folder = media_dir(driven)
    path = os.path.join(folder, "tone.wav")
    write_wav(path, 45)
    show(driven, [node("song", "audio", 0, [(path, "file", "audio", "Tone")])])
    duration = driven.wait_js(AUDIO + "?.duration ?? null;", lambda v: v is not None and v > 44, 20)
    assert duration is not None and abs(duration - 45) < 0.1, "metadata did not load: %r" % duration
    assert driven.wait_js("return document.querySelector('.node-audio-player__dur')?.textContent;", "/0:45") == "/0:45"
    driven.js("const a = document.querySelector('.node-card audio'); a.currentTime = 12;")
    assert driven.wait_js(AUDIO + ".currentTime;", lambda v: abs(v - 12) < 0.1)
    slot = driven.driver.find_element(By.CSS_SELECTOR, ".node-media-slot")
    ActionChains(driven.driver).move_to_element(slot).pause(0.3).perform()
    driven.driver.find_element(By.CSS_SELECTOR, ".node-media-expand").click()
    assert driven.wait_js(VIEW_AUDIO + "?.currentTime ?? -1;", lambda v: v >= 12, 10) >= 12
    assert driven.js(AUDIO + ".paused;") is True
    driven.js(VIEW_AUDIO + ".pause();")
    driven.js("document.querySelector('.media-modal audio').currentTime = 40;")
    assert driven.wait_js(VIEW_AUDIO + ".currentTime;", lambda v: abs(v - 40) < 0.1)
    driven.driver.save_screenshot(os.path.join(driven.root, "audio-expanded.png"))
    driven.driver.find_element(By.CSS_SELECTOR, ".media-modal__close").click()
    assert driven.wait_js("return !!document.querySelector('.media-modal');", False) is False
    assert driven.js(AUDIO + ".paused;") is True
    assert abs(driven.js(AUDIO + ".currentTime;") - 40) < 0.1
    assert driven.wait_js("return document.querySelector('.node-audio-player__time').textContent;", "0:40") == "0:40"


def recorder(driven):
    """A stand-in browser: a desktop entry for http, https and mailto that writes down what it is given."""
    apps = os.path.join(driven.env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    log = os.path.join(driven.root, "opened.txt")
    script = os.path.join(driven.root, "record.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % log)
    os.chmod(script, 0o755)
    schemes = ["x-scheme-handler/%s" % s for s in ("http", "https", "mailto")]
    with open(os.path.join(apps, "e2e-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nMimeType=%s;\n"
                % (script, ";".join(schemes)))
    with open(os.path.join(apps, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join("%s=e2e-recorder.desktop\n" % s for s in schemes))
    return log


def opened(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return f.read().split()


def click_open(driven, nid):
    ActionChains(driven.driver).move_to_element(card(driven, nid)).pause(0.2).perform()
    card(driven, nid).find_element(By.CSS_SELECTOR, ".file-preview__open").click()


def test_open_file_hands_only_web_addresses_to_the_system_opener(driven):
    log = recorder(driven)
    show(driven, [node("smb", "file", 0, [("smb://h/s", "url", "file", "")]),
                  node("web", "file", 300, [("HTTPS://example.com/x", "url", "file", "")])])
    click_open(driven, "smb")
    time.sleep(1)
    assert opened(log) == []
    click_open(driven, "web")
    assert support.wait_for(lambda: opened(log) != [], 10)
    assert opened(log) == ["https://example.com/x"]


def test_pictures_load_from_disk_or_fail_and_a_markdown_file_shows_its_head(driven):
    log = os.path.join(driven.root, "opened.txt")
    before = opened(log)
    folder = media_dir(driven)
    md = os.path.join(folder, "readme.md")
    with open(md, "w") as f:
        f.write("## Readme\n\n**Bold** and [a link](https://example.com/md)\n")
    write_png(os.path.join(folder, "amber.png"), 40, 20)
    show(driven, [node("pic", "image", 0, [(os.path.join(folder, "gone.png"), "file", "image", "")]),
                  node("md", "file", 300, [(md, "file", "file", "")]),
                  node("amber", "image", 600, [(os.path.join(folder, "amber.png"), "file", "image", "")])])
    shown = "const i = document.querySelector('.react-flow__node[data-id=amber] .node-media-img');" \
            "return i && !i.hidden && i.complete ? [i.naturalWidth, i.naturalHeight] : null;"
    assert driven.wait_js(shown, [40, 20]) == [40, 20]
    failed = "return document.querySelector('.node-card .node-media-error')?.textContent ?? null;"
    assert driven.wait_js(failed, "⚠ Failed to load") == "⚠ Failed to load"
    head = "const t = document.querySelector('.file-preview__text');" \
           "return t && [!!t.querySelector('.md-h2'), t.querySelector('strong')?.textContent, " \
           "t.querySelector('a.md-link')?.textContent];"
    assert driven.wait_js(head, [True, "Bold", "a link"]) == [True, "Bold", "a link"]
    driven.driver.save_screenshot(os.path.join(driven.root, "picture-and-markdown.png"))
    link = driven.driver.find_element(By.CSS_SELECTOR, ".file-preview__text a.md-link")
    link.click()
    time.sleep(1)
    assert opened(log) == before
    assert driven.js("return location.href;") == "tessarin://localhost/index.html"
