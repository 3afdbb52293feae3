"""The application's style sheet in the real window: the palette, sizes, faces and edges read off
screenshots, hover and disabled states, and the stacking order. Each case is a table of rows;
states the window cannot reach on demand are checked on markup inserted into the page. The cases
run in order on one app start."""
import json
import os
import subprocess

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from canvas_support import close_panel, keys
from media_test import write_png


def node(id, kind, title, x, y, **extra):
    base = {"id": id, "title": title, "description": None, "eventDate": None,
            "dateAdded": "2025-02-28T17:05:00+00:00", "x": x, "y": y, "color": None, "confidence": None,
            "impactMagnitude": None, "externalId": None, "tags": [], "dataSource": None, "links": [], "media": [],
            "paramValues": [], "isPinned": False, "isExpandPinned": False, "zOrder": 0, "kind": kind,
            "width": None, "height": None, "renderMarkdown": True, "showThumbnail": True}
    return {**base, **extra}


def region(id, title, x, y, width, height, color, z, locked=False, minimised=False):
    return {"id": id, "title": title, "x": x, "y": y, "width": width, "height": height, "color": color,
            "zOrder": z, "isLocked": locked, "isMinimized": minimised, "createdAt": "2025-02-28T17:06:00+00:00"}


# A card of each kind, an uncoloured locked region, a green one and a minimised one, and an edge with a
# label and a waypoint. An edge field no edge uses leaves something for the connection panel's picker.
# The bookmark brings the canvas to zoom 1 on whole pixels, so thin edges sample cleanly.
GRAPH = {
    "version": 10, "exportedAt": "2025-03-01T09:30:00+00:00",
    "settings": {"presetName": "Looks", "paramDefs": [], "edgeParamDefs": [{
        "id": "ed-src", "presetId": "p", "displayName": "Source", "paramType": "text", "defaultValue": None,
        "drivesArrow": False, "drivesStyle": False, "drivesColor": False, "drivesWidth": False, "sortOrder": 0,
        "options": []}]},
    "nodes": [
        node("n-std", "standard", "A standard card whose title runs on well past the widest card", 0, 220,
             description="Port closed for a week.", eventDate="2024-11-05", color="#ff8800", confidence=80,
             tags=["logistics"], zOrder=3),
        node("n-short", "standard", "S", 0, 360),
        node("n-note", "note", "N", 280, 220, description="x"),
        node("n-img", "image", "I", 540, 220),
        node("n-video", "video", "V", 800, 220),
        node("n-audio", "audio", "A", 280, 380, media=[
            {"id": "m-a", "nodeId": "n-audio", "label": "", "src": "/nonexistent/tone.ogg", "srcType": "file",
             "mediaType": "audio", "sortOrder": 0, "showOnCard": True}]),
        node("n-file", "file", "F", 540, 400, width=210.0, height=130.0),
    ],
    "edges": [{"id": "e-1", "sourceId": "n-std", "targetId": "n-note", "sourceHandle": "right",
               "targetHandle": "left", "paramValues": [], "waypoints": [{"x": 260, "y": 340}], "externalId": None,
               "label": "raises", "color": None}],
    "regions": [
        region("r-grey", "Plain", 0, 0, 240, 160, None, -3, locked=True),
        region("r-green", "Green", 280, 0, 240, 160, "#3d9e5f", -2),
        region("r-min", "Folded", 560, 0, 200, 160, None, -1, minimised=True),
    ],
    "bookmarks": json.dumps([{"id": "b-1", "name": "Look", "x": 40, "y": 40, "zoom": 1}]),
    "graphNotes": "",
}

PALETTE = {
    "--bg": "#171717", "--surface": "#212121", "--surface-2": "#2a2a2a", "--surface-3": "#353535",
    "--border": "#484848", "--border-strong": "#585858", "--border-hi": "#6a6a6a", "--border-lo": "#0c0c0c",
    "--border-subtle": "#1c1c1c", "--accent": "#ffb000", "--accent-dim": "#6e4c00", "--accent-2": "#00b0c8",
    "--danger": "#c83030", "--ok": "#3d9e5f", "--warn": "#c97a1a", "--text": "#d2d2d2",
    "--text-muted": "#a0a0a0", "--text-dim": "#949494", "--radius": "2px", "--radius-sm": "1px",
}

# Markup for states the window does not show on demand; each piece goes into one fixed host.
PROBES = """
<button class="btn" id="probe-btn" style="position:fixed;z-index:99990;left:40px;top:300px;width:120px;height:30px">
Probe</button>
<button class="btn" id="probe-disabled" disabled style="position:fixed;left:40px;top:360px">Off</button>
<span class="spinner" id="probe-spinner"></span>
<div class="save-toast" id="probe-toast">Saved</div>
<div class="context-menu-overlay" id="probe-ctx-overlay" style="display:none"></div>
<div class="canvas-context-menu" id="probe-ctx" style="display:none"></div>
"""
START = """
<div class="start-screen"><div class="start-screen__panel">
  <header class="start-screen__header"><h1 class="start-screen__title">Tessarin</h1></header>
  <div class="start-screen__columns"><section class="start-screen__column"></section>
  <section class="start-screen__column start-screen__column--recent"><ul class="start-screen__recent-list">
    <li class="start-screen__recent-item"><button class="start-screen__recent-row start-screen__recent-row--missing">
      <span class="start-screen__name">Gone</span></button></li></ul></section></div>
</div></div>
"""
ERROR = """
<div class="error-boundary"><div class="error-boundary__card"><h1>Something went wrong</h1>
<pre class="error-boundary__msg">boom</pre></div></div>
"""
MODALS = """
<div class="modal-backdrop" id="probe-modal"><div class="modal-panel"><div class="modal-body">
  <div style="height:3000px"></div></div></div></div>
"""

INSERT = """
const host = document.createElement('div');
host.id = arguments[1];
host.innerHTML = arguments[0];
document.body.appendChild(host);
"""
STYLE = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const cs = getComputedStyle(el, arguments[2] || null);
return cs.getPropertyValue(arguments[1]).trim();
"""
RECT = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const r = el.getBoundingClientRect();
return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
        innerWidth: window.innerWidth, innerHeight: window.innerHeight};
"""


def style(driven, selector, prop, pseudo=None):
    return driven.js(STYLE, selector, prop, pseudo)


def rect(driven, selector):
    got = driven.js(RECT, selector)
    assert got is not None, "nothing matches %s" % selector
    return got


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def css_rgba(text):
    """A computed colour, rgb() or rgba(), as (r, g, b, a)."""
    inner = text[text.index("(") + 1:text.index(")")]
    parts = [float(p) for p in inner.replace("/", ",").replace(" ", ",").split(",") if p]
    return tuple(parts) if len(parts) == 4 else tuple(parts) + (1.0,)


def same_colour(text, hex_colour, alpha=1.0):
    r, g, b, a = css_rgba(text)
    want = rgb(hex_colour[:7])
    if len(hex_colour) == 9:
        alpha = int(hex_colour[7:9], 16) / 255
    return (round(r), round(g), round(b)) == want and abs(a - alpha) < 0.01


class Shot:
    """A screenshot of the window, sampled with ImageMagick."""

    def __init__(self, driven, name):
        # Two frames, so that everything inserted so far has been painted.
        driven.driver.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        self.path = os.path.join(driven.root, name + ".png")
        driven.driver.save_screenshot(self.path)

    def pixel(self, x, y):
        if not hasattr(self, "data"):
            size = subprocess.run(["identify", "-format", "%w", self.path], capture_output=True, text=True,
                                  check=True).stdout
            self.width = int(size)
            self.data = subprocess.run(["convert", self.path, "-depth", "8", "rgb:-"], capture_output=True,
                                       check=True).stdout
        at = (int(y) * self.width + int(x)) * 3
        return tuple(self.data[at:at + 3])


def near(got, hex_colour, tolerance=1):
    return all(abs(a - b) <= tolerance for a, b in zip(got, rgb(hex_colour)))


def sample(driven, name, rows):
    """Rows of (name, x, y, want) read off a screenshot. Under load a shot can come before the last
    paint, so a table that fails is read again off a fresh shot, three shots at most; the last is
    handed back."""
    for _ in range(3):
        shot = Shot(driven, name)
        wrong = [(row, shot.pixel(x, y), want) for row, x, y, want in rows if not near(shot.pixel(x, y), want)]
        if not wrong:
            return shot
    raise AssertionError(wrong)


@pytest.fixture(scope="module")
def seeded(driven):
    """Two tabs, the active one dirty with the fixture graph imported, and the probes in the page."""
    assert driven.wait_js("return !!document.querySelector('.tab-bar');", True, 20)
    assert driven.api.request("POST", "/api/tabs", "{}")[0] == 201
    assert driven.api.request("POST", "/api/import", json.dumps(GRAPH))[0] == 204
    driven.driver.refresh()
    assert driven.wait_js("return document.querySelectorAll('.tab-bar__tab').length;", 2, 20) == 2
    assert driven.wait_js("return !!document.querySelector('.tab-bar__dirty');", True, 20)
    assert driven.wait_js("return document.querySelectorAll('.node-card').length;", 7, 20) == 7
    # Under load the canvas's first fit can land after the bookmark's move: press it again until it holds.
    wanted = "translate(40px, 40px) scale(1)"
    for _ in range(5):
        driven.driver.find_element(By.CSS_SELECTOR, ".bookmark-chip__name").click()
        if driven.wait_js("return document.querySelector('.react-flow__viewport').style.transform;",
                          wanted, 4) == wanted:
            break
    assert driven.js("return document.querySelector('.react-flow__viewport').style.transform;") == wanted
    driven.js(INSERT, PROBES, "probes")
    return driven


def test_every_palette_property_is_on_the_root(seeded):
    got = {name: seeded.js("return getComputedStyle(document.documentElement).getPropertyValue(arguments[0]).trim();",
                           name) for name in PALETTE}
    assert {k: v.lower() for k, v in got.items()} == PALETTE


def test_sizes_and_places(seeded):
    rows = [
        (".sidebar", "width", 220),
        (".sidebar__brand", "height", 28),
        (".menubar", "height", 28),
        (".bookmark-bar", "height", 22),
        (".status-bar", "height", 20),
        (".tab-bar__close", "width", 16),
        (".tab-bar__close", "height", 16),
    ]
    for selector, key, want in rows:
        assert rect(seeded, selector)[key] == want, (selector, key)
    assert rect(seeded, ".tab-bar")["height"] >= 28
    for width in seeded.js("return [...document.querySelectorAll('.tab-bar__tab')]"
                           ".map((t) => t.getBoundingClientRect().width);"):
        assert 80 <= width <= 180
    toast = rect(seeded, "#probe-toast")
    assert (toast["innerWidth"] - toast["right"], toast["innerHeight"] - toast["bottom"]) == (16, 16)
    assert style(seeded, ".tab-bar", "overflow-x") == "auto"
    assert style(seeded, ".tab-bar", "scrollbar-width") == "none"


def test_modal_panels_sit_60_px_down_and_fit_the_window(seeded):
    seeded.js(INSERT, MODALS, "modals")
    panel = rect(seeded, "#probe-modal .modal-panel")
    assert (panel["width"], panel["top"]) == (640, 60)
    assert panel["height"] == panel["innerHeight"] - 120
    seeded.js("document.querySelector('#probe-modal .modal-panel').classList.add('modal-panel--sm');")
    assert rect(seeded, "#probe-modal .modal-panel")["width"] == 400
    assert same_colour(style(seeded, "#probe-modal .modal-panel", "background-color"), "#323232")
    assert same_colour(style(seeded, "#probe-modal", "background-color"), "#000000", 0.65)
    seeded.js("document.getElementById('modals').remove();")


def test_faces_and_edges_on_the_screenshot(seeded):
    tab = rect(seeded, ".tab-bar__tab--active")
    bar = rect(seeded, ".tab-bar")
    new = rect(seeded, ".tab-bar__new")
    menubar = rect(seeded, ".menubar")
    stat = rect(seeded, ".menubar__stat")
    btn = rect(seeded, "#probe-btn")
    mid_x = (tab["left"] + tab["right"]) / 2
    rows = [
        ("active tab face", tab["left"] + 3, tab["top"] + 4, "#171717"),
        ("active tab line", mid_x, tab["bottom"] - 1, "#ffb000"),
        ("active tab line, upper row", mid_x, tab["bottom"] - 2, "#ffb000"),
        ("tab bar face", new["right"] + 40, (bar["top"] + bar["bottom"]) / 2, "#212121"),
        ("menu bar face", stat["left"] - 40, (menubar["top"] + menubar["bottom"]) / 2, "#363636"),
        ("button upper edge", btn["left"] + 10, btn["top"], "#6a6a6a"),
        ("button left edge", btn["left"], btn["top"] + 15, "#6a6a6a"),
        ("button lower edge", btn["left"] + 10, btn["bottom"] - 1, "#0c0c0c"),
        ("button right edge", btn["right"] - 1, btn["top"] + 15, "#0c0c0c"),
        ("button face", btn["left"] + 6, btn["top"] + 8, "#444444"),
    ]
    shot = sample(seeded, "faces", rows)
    assert not near(shot.pixel(mid_x, tab["bottom"] - 3), "#ffb000"), "the active line is 2 px"


def test_hover_and_disabled_states(seeded):
    ActionChains(seeded.driver).move_to_element(seeded.driver.find_element(By.ID, "probe-btn")).pause(0.3).perform()
    assert same_colour(style(seeded, "#probe-btn", "background-color"), "#4e4e4e")
    disabled = [style(seeded, "#probe-disabled", p) for p in ("opacity", "cursor")]
    assert disabled == ["0.38", "not-allowed"]

    for title in seeded.driver.find_elements(By.CSS_SELECTOR, ".menubar__menu"):
        if title.text.split("\n")[0] == "Preferences":
            title.click()
            break
    row = [r for r in seeded.driver.find_elements(By.CSS_SELECTOR, ".menu-dropdown__item") if r.is_enabled()][0]
    ActionChains(seeded.driver).move_to_element(row).pause(0.3).perform()
    seeded.js("arguments[0].id = 'probe-row';", row)
    assert same_colour(style(seeded, "#probe-row", "background-color"), "#ffb00024")
    assert same_colour(style(seeded, "#probe-row", "color"), "#ffb000")
    assert rect(seeded, ".menu-dropdown")["width"] >= 190
    assert style(seeded, ".menu-dropdown", "z-index") == "200"
    seeded.driver.find_element(By.TAG_NAME, "body").send_keys("\ue00c")  # Escape
    assert seeded.wait_js("return !!document.querySelector('.menu-dropdown');", False) is False


def test_start_and_error_screens_on_their_markup(seeded):
    seeded.js(INSERT, START, "start")
    rows = [
        (".start-screen", "background-color", "#171717"),
        (".start-screen__panel", "background-color", "#212121"),
        (".start-screen__header", "background-color", "#363636"),
        (".start-screen__title", "color", "#ffb000"),
    ]
    for selector, prop, want in rows:
        assert same_colour(style(seeded, selector, prop), want), (selector, prop)
    assert rect(seeded, ".start-screen__panel")["width"] == 500
    assert style(seeded, ".start-screen__recent-row--missing", "opacity") == "0.6"
    assert "line-through" in style(seeded, ".start-screen__recent-row--missing .start-screen__name",
                                   "text-decoration-line")
    seeded.js("document.getElementById('start').remove();")

    seeded.js(INSERT, ERROR, "error")
    assert same_colour(style(seeded, ".error-boundary", "background-color"), "#171717")
    assert same_colour(style(seeded, ".error-boundary__card", "background-color"), "#212121")
    assert style(seeded, ".error-boundary__card", "max-width") == "560px"
    assert same_colour(style(seeded, ".error-boundary__msg", "color"), "#e0934e")
    assert style(seeded, ".error-boundary__msg", "border-left-color").startswith("rgb(200, 48, 48")
    seeded.js("document.getElementById('error').remove();")


def test_stacking_order_and_animations(seeded):
    seeded.js(INSERT, START + ERROR + '<div class="modal-backdrop"></div><div class="trace-control"></div>'
              '<div class="media-modal-overlay"></div>', "layers")
    rows = [
        (".api-status-badge", "5"),
        (".trace-control", "50"),
        (".menubar", "100"),
        (".start-screen", "100"),
        (".modal-backdrop", "500"),
        ("#probe-ctx-overlay", "999"),
        ("#probe-ctx", "1000"),
        ("#probe-toast", "2000"),
        (".media-modal-overlay", "10000"),
        (".error-boundary", "99999"),
    ]
    assert [(s, style(seeded, s, "z-index")) for s, _ in rows] == rows
    seeded.js("document.getElementById('layers').remove();")
    spin = [style(seeded, "#probe-spinner", p) for p in
            ("animation-name", "animation-duration", "animation-timing-function", "animation-iteration-count")]
    assert spin == ["spin", "0.8s", "linear", "infinite"]



def card(node_id):
    return '.react-flow__node[data-id="%s"] > .node-card' % node_id


def item(node_id):
    return '.react-flow__node[data-id="%s"]' % node_id


def hover(driven, selector):
    """Moves the pointer onto the middle of what the selector finds and lets transitions end."""
    ActionChains(driven.driver).move_to_element(
        driven.driver.find_element(By.CSS_SELECTOR, selector)).pause(0.5).perform()


def rest_pointer(driven):
    hover(driven, ".status-bar")


# The computed values of [selector, property] pairs, read in one call.
STYLES = """
return arguments[0].map(([selector, prop]) => {
  const el = document.querySelector(selector);
  return el ? getComputedStyle(el).getPropertyValue(prop).trim() : null;
});
"""


def check_styles(driven, rows):
    """Rows of (selector, property, want): a colour given as #hex is compared as a colour."""
    values = driven.js(STYLES, [[selector, prop] for selector, prop, _ in rows])
    for (selector, prop, want), got in zip(rows, values):
        assert got is not None, "nothing matches %s" % selector
        if want.startswith("#"):
            assert same_colour(got, want), (selector, prop, got, want)
        else:
            assert got == want, (selector, prop, got, want)


def test_canvas_faces_on_the_screenshot(seeded):
    rest_pointer(seeded)
    grey = rect(seeded, item("r-grey") + " .region-card")
    grey_head = rect(seeded, item("r-grey") + " .region-card__header")
    green = rect(seeded, item("r-green") + " .region-card")
    green_head = rect(seeded, item("r-green") + " .region-card__header")
    note = rect(seeded, card("n-note"))
    media_row = rect(seeded, card("n-img") + " .node-card__title-row")
    plain_row = rect(seeded, card("n-short") + " .node-card__title-row")
    fold = rect(seeded, item("r-min"))
    mid = lambda r: (r["left"] + r["right"]) / 2
    rows = [
        ("uncoloured frame", grey["left"] + 1, (grey["top"] + grey["bottom"]) / 2, "#484848"),
        ("uncoloured header face", grey_head["left"] + grey_head["width"] * 0.6, grey_head["top"] + 4, "#262626"),
        ("uncoloured header line", mid(grey_head), grey_head["bottom"] - 1, "#484848"),
        ("green frame", green["left"] + 1, (green["top"] + green["bottom"]) / 2, "#3d9e5f"),
        ("green frame, top", mid(green), green["top"], "#3d9e5f"),
        ("green header face", green_head["left"] + green_head["width"] * 0.6, green_head["top"] + 4, "#23402d"),
        ("green header line", mid(green_head), green_head["bottom"] - 1, "#3d9e5f"),
        ("note face", note["right"] - 12, note["bottom"] - 12, "#2b2720"),
        ("note upper edge", note["left"] + 30, note["top"], "#6b5d40"),
        ("note left edge", note["left"], note["top"] + 30, "#6b5d40"),
        ("note lower edge", note["left"] + 30, note["bottom"] - 1, "#0c0c0c"),
        ("media card face", mid(media_row), (media_row["top"] + media_row["bottom"]) / 2, "#1c1c1c"),
        ("standard card face", mid(plain_row), (plain_row["top"] + plain_row["bottom"]) / 2, "#2a2a2a"),
    ]
    shot = sample(seeded, "canvas", rows)
    # The canvas between the grid's dots.
    spots = [shot.pixel(fold["right"] + 40 + 7 * i, fold["bottom"] + 40 + 5 * i) for i in range(5)]
    assert sum(near(p, "#171717") for p in spots) >= 4, spots


def test_card_sizes_faces_and_handles(seeded):
    size = "const e = document.querySelector(arguments[0]); return [e.offsetWidth, e.offsetHeight];"
    assert seeded.js(size, card("n-std"))[0] == 240, "a long title stops at the widest card"
    assert seeded.js(size, card("n-short"))[0] == 160, "a short title keeps the narrowest"
    assert 160 <= seeded.js(size, card("n-audio"))[0] <= 240
    assert seeded.js(size, card("n-file")) == [210, 130], "a resized card fills its stored size"
    assert seeded.js(size, card("n-note")) == [220, 120]
    assert seeded.js(size, card("n-img")) == [220, 160], "a picture card at its kind's size"
    assert seeded.js(size, card("n-short") + " .node-handle") == [8, 8]
    check_styles(seeded, [
        (card("n-short"), "background-color", "#2a2a2a"),
        (card("n-short"), "border-top-left-radius", "0px"),
        (card("n-short"), "cursor", "move"),
        (card("n-note"), "background-color", "#2b2720"),
        (card("n-note"), "border-top-color", "#6b5d40"),
        (card("n-note"), "border-right-color", "#0c0c0c"),
        (card("n-img"), "background-color", "#1c1c1c"),
        (card("n-short") + " .node-handle", "background-color", "#585858"),
        (card("n-short") + " .node-handle", "border-top-color", "#0c0c0c"),
        (card("n-short") + " .node-handle", "cursor", "crosshair"),
        (card("n-std") + " .node-tag", "background-color", "#353535"),
        (card("n-std") + " .node-card__date", "font-size", "10px"),
        (card("n-audio") + " .node-audio-player", "background-color", "#0d0d0d"),
        (card("n-audio") + " .node-audio-player__btn", "background-color", "#353535"),
        (card("n-audio") + " .node-audio-player__btn", "color", "#ffb000"),
        (card("n-audio") + " .node-audio-player__time", "color", "#ffb000"),
        (card("n-audio") + " .node-audio-player__vol", "width", "0px"),
        (card("n-note") + " .node-card__md-toggle--active", "color", "#ffb000"),
        (card("n-short") + " .node-card__pin-toggle", "color", "#ffb000"),
    ])
    assert "0px 1px 2px" in style(seeded, card("n-short"), "box-shadow")


def test_hovered_cards_handles_toggles_and_audio_buttons(seeded):
    rest_pointer(seeded)
    handle = card("n-short") + " .node-handle"
    assert style(seeded, handle, "opacity") == "0.3"
    hover(seeded, card("n-short"))
    assert style(seeded, handle, "opacity") == "0.65"
    rows = [
        (card("n-short") + " .node-card__pin-toggle", card("n-short") + " .node-card__pin-toggle"),
        (card("n-audio") + " .node-audio-player__btn", card("n-audio") + " .node-audio-player__btn"),
    ]
    for target, read in rows:
        hover(seeded, target)
        assert same_colour(style(seeded, read, "color"), "#f0a03a"), target
    hover(seeded, card("n-audio") + " .node-audio-player__volume")
    assert style(seeded, card("n-audio") + " .node-audio-player__vol", "width") == "36px"
    rest_pointer(seeded)


def test_selected_card_its_list_row_and_the_node_panel(seeded):
    z = "return [...document.querySelectorAll('.react-flow__node')].map((e) => [e.dataset.id, e.style.zIndex, " \
        "getComputedStyle(e).zIndex]);"
    before = {i: (inline, computed) for i, inline, computed in seeded.js(z)}
    assert before["n-std"] == ("1003", "1003"), "a card's own order, as the canvas sets it"
    seeded.driver.find_element(By.CSS_SELECTOR, card("n-short") + " .node-card__title").click()
    assert seeded.wait_js("return !!document.querySelector(arguments[0]);", True, 10,
                          card("n-short") + ".node-card--selected")
    assert seeded.wait_js("return !!document.querySelector('.detail-panel');", True, 10)
    after = {i: (inline, computed) for i, inline, computed in seeded.js(z)}
    assert after["n-short"][0] in ("100000", "100001")
    assert all(inline == computed for inline, computed in after.values()), after
    selected = card("n-short")
    check_styles(seeded, [
        (selected, "border-top-color", "#ffb000"),
        (selected, "border-bottom-color", "#ffb000"),
        (".node-list-item--active", "background-color", "#ffb0001a"),
        (".node-list-item--active", "border-left-color", "#ffb000"),
        (".node-list-item--active", "border-left-width", "2px"),
        (".detail-panel", "background-color", "#212121"),
        (".detail-panel__header", "background-color", "#363636"),
        (".detail-panel__title", "font-size", "10px"),
        (".detail-panel__title", "text-transform", "uppercase"),
        (".detail-panel__footer", "background-color", "#141414"),
    ])
    assert "rgb(255, 176, 0) 0px 0px 0px 1px" in style(seeded, selected, "box-shadow")
    assert rect(seeded, ".detail-panel")["width"] == 300
    assert rect(seeded, ".detail-panel__header")["height"] == 28
    seeded.driver.find_element(By.TAG_NAME, "body").send_keys("\ue00c")  # Escape


def test_canvas_library_elements_take_the_sheet(seeded):
    check_styles(seeded, [
        (".react-flow__background", "background-color", "#171717"),
        (".react-flow__controls", "background-color", "#323232"),
        (".react-flow__controls", "border-top-color", "#6a6a6a"),
        (".react-flow__controls", "border-right-color", "#0c0c0c"),
        (".react-flow__minimap", "border-top-color", "#6a6a6a"),
        (".react-flow__minimap", "border-bottom-color", "#0c0c0c"),
    ])
    assert (rect(seeded, ".react-flow__controls-button")["width"],
            rect(seeded, ".react-flow__controls-button")["height"]) == (24, 24)
    assert style(seeded, ".react-flow__minimap", "box-shadow") != "none"
    seeded.js(INSERT, '<div class="react-flow"><div class="react-flow__attribution">credit</div></div>', "credit")
    assert style(seeded, "#credit .react-flow__attribution", "display") == "none"
    seeded.js("document.getElementById('credit').remove();")


def test_edges_and_regions_by_computed_style(seeded):
    head = lambda r: item(r) + " .region-card__header"
    check_styles(seeded, [
        (".edge-label", "background-color", "#2a2a2a"),
        (".edge-label", "border-top-color", "#484848"),
        (".edge-label", "color", "#a0a0a0"),
        (".edge-label", "font-size", "9px"),
        (".edge-label", "padding-left", "4px"),
        (".edge-quick-note", "font-style", "italic"),
        (".edge-quick-note", "color", "#949494"),
        (item("r-grey") + " .region-card", "border-top-color", "#484848"),
        (item("r-grey") + " .region-card", "border-top-width", "2px"),
        (item("r-grey") + " .region-card", "cursor", "move"),
        (item("r-grey") + " .region-card__body", "background-color", "#14141459"),
        (head("r-grey"), "border-bottom-style", "solid"),
        (head("r-min"), "border-bottom-style", "none"),
        (item("r-grey") + " .region-card__title", "font-size", "10px"),
        (item("r-grey") + " .region-card__title", "text-transform", "uppercase"),
        (item("r-grey") + " .region-card__title", "color", "#a0a0a0"),
        (item("r-grey") + " .region-lock-btn--active", "border-top-color", "#484848"),
        (item("r-grey") + " .region-lock-btn--active", "color", "#484848"),
        (item("r-green") + " .region-card", "border-top-color", "#3d9e5f"),
    ])
    assert rect(seeded, head("r-grey"))["height"] == 28
    lock = rect(seeded, item("r-grey") + " .region-lock-btn")
    assert (lock["width"], lock["height"]) == (16, 16)


CARD_STATES = """
<div class="node-card node-card--dimmed" id="probe-dim"
  style="position:fixed;z-index:99990;left:600px;top:640px;width:160px;height:40px">dim</div>
<div class="node-card node-card--flash" id="probe-flash" style="position:fixed;left:800px;top:640px">flash</div>
<div class="node--snap-back"><div class="node-card" id="probe-snap" style="position:fixed;left:1000px;top:640px">
  snap</div></div>
"""

# The text of a keyframes rule of the page's sheets.
KEYFRAMES = """
for (const sheet of document.styleSheets)
  for (const rule of sheet.cssRules)
    if (rule.type === CSSRule.KEYFRAMES_RULE && rule.name === arguments[0]) return rule.cssText;
return null;
"""


def test_card_states_and_their_animations_on_markup(seeded):
    seeded.js(INSERT, CARD_STATES, "card-states")
    rest_pointer(seeded)
    assert style(seeded, "#probe-dim", "opacity") == "0.22"
    assert style(seeded, "#probe-dim", "transition-duration") == "0.15s"
    hover(seeded, "#probe-dim")
    assert style(seeded, "#probe-dim", "opacity") == "0.55"
    rest_pointer(seeded)
    rows = [
        ("#probe-flash", "flash-ring", "1.2s", ["255, 176, 0", "12px"]),
        ("#probe-snap", "snap-back-ring", "0.4s", ["192, 57, 43", "11px"]),
    ]
    for selector, name, duration, in_frames in rows:
        assert [style(seeded, selector, p) for p in ("animation-name", "animation-duration")] == [name, duration]
        frames = seeded.js(KEYFRAMES, name)
        assert frames and all(part in frames for part in in_frames), (name, frames)
    seeded.js("document.getElementById('card-states').remove();")


READ_ONLY_PANEL = """
<div class="detail-panel detail-panel--readonly" id="probe-panel"
  style="position:fixed;z-index:99990;right:0;top:0">
  <div class="detail-panel__body"><input id="probe-ro-input"><button class="btn" id="probe-ro-btn">Edit</button>
    <button class="btn nav-allowed" id="probe-ro-nav">Open</button></div>
  <div class="detail-panel__footer"><button class="btn btn--primary" id="probe-footer-off" disabled>Save</button>
    <button class="btn" id="probe-footer-on">Close</button></div>
</div>
"""


def test_read_only_side_panel_and_its_disabled_footer_button(seeded):
    seeded.js(INSERT, READ_ONLY_PANEL, "read-only")
    rows = [
        ("#probe-ro-input", ["0.5", "none"]),
        ("#probe-ro-btn", ["0.5", "none"]),
        ("#probe-ro-nav", ["1", "auto"]),
        # A disabled footer button is at half opacity, not at the .38 of other disabled buttons.
        ("#probe-footer-off", ["0.5", "none"]),
        ("#probe-footer-on", ["1", "auto"]),
    ]
    assert [(s, [style(seeded, s, p) for p in ("opacity", "pointer-events")]) for s, _ in rows] == rows
    assert rect(seeded, "#probe-panel")["width"] == 300
    seeded.js("document.getElementById('read-only').remove();")


SCROLLERS = """
<div class="sidebar__list" id="probe-list-scroll"
  style="position:fixed;z-index:99990;left:600px;top:600px;width:100px;height:100px;overflow-y:scroll">
  <div style="height:200px"></div></div>
<div class="sidebar__filters" id="probe-filter-scroll"
  style="position:fixed;z-index:99990;left:760px;top:600px;width:100px;height:100px;overflow-y:scroll;padding:0">
  <div style="height:200px"></div></div>
"""


def test_bars_sidebar_and_scroll_bars(seeded):
    check_styles(seeded, [
        (".sidebar", "background-color", "#212121"),
        (".sidebar__brand", "background-color", "#363636"),
        (".menubar", "background-color", "#363636"),
        (".bookmark-bar", "background-color", "#2a2a2a"),
        (".status-bar", "background-color", "#141414"),
        (".status-bar", "font-size", "10px"),
        (".node-list-item", "min-height", "25px"),
    ])
    assert "monospace" in style(seeded, ".status-bar", "font-family")
    seeded.js(INSERT, SCROLLERS, "scrollers")
    gutter = "const e = document.querySelector(arguments[0]); return e.offsetWidth - e.clientWidth;"
    assert seeded.js(gutter, "#probe-list-scroll") == 10
    assert seeded.js(gutter, "#probe-filter-scroll") == 6
    lst = rect(seeded, "#probe-list-scroll")
    flt = rect(seeded, "#probe-filter-scroll")
    rows = [
        ("list thumb", lst["right"] - 5, lst["top"] + 20, "#454545"),
        ("list track", lst["right"] - 5, lst["top"] + 80, "#141414"),
        ("filter thumb", flt["right"] - 3, flt["top"] + 20, "#3a3a3a"),
    ]
    sample(seeded, "scroll-bars", rows)
    seeded.js("document.getElementById('scrollers').remove();")


def test_settings_dialog_sits_60_px_down(seeded):
    for title in seeded.driver.find_elements(By.CSS_SELECTOR, ".menubar__menu"):
        if title.text.split("\n")[0] == "Preferences":
            title.click()
            break
    row = [r for r in seeded.driver.find_elements(By.CSS_SELECTOR, ".menu-dropdown__item")
           if r.text.startswith("Graph Settings")][0]
    row.click()
    assert seeded.wait_js("return !!document.querySelector('.modal-panel');", True, 10)
    panel = rect(seeded, ".modal-panel")
    assert (panel["width"], panel["top"]) == (640, 60)
    assert (panel["left"] + panel["right"]) / 2 == panel["innerWidth"] / 2
    assert panel["height"] <= panel["innerHeight"] - 120
    check_styles(seeded, [
        (".modal-panel", "background-color", "#323232"),
        (".modal-backdrop", "z-index", "500"),
    ])
    seeded.driver.find_element(By.TAG_NAME, "body").send_keys("\ue00c")  # Escape
    assert seeded.wait_js("return !!document.querySelector('.modal-panel');", False, 10) is False


def test_tabs_hovered_and_their_close_button(seeded):
    hover(seeded, ".tab-bar__tab:not(.tab-bar__tab--active)")
    check_styles(seeded, [(".tab-bar__tab:not(.tab-bar__tab--active)", "background-color", "#2a2a2a")])
    close = ".tab-bar__tab--active .tab-bar__close"
    assert same_colour(style(seeded, close, "background-color"), "#000000", 0)
    hover(seeded, close)
    check_styles(seeded, [(close, "background-color", "#353535"), (close, "color", "#d2d2d2")])
    rest_pointer(seeded)


LINE_POINT = """
const line = document.querySelector('.react-flow__edge[data-id="e-1"] .edge-line');
const p = line.getPointAtLength(line.getTotalLength() * 0.25);
const m = line.getScreenCTM();
return {x: p.x * m.a + m.e, y: p.y * m.d + m.f};
"""
SUNKEN = [("border-top-color", "#0c0c0c"), ("border-left-color", "#0c0c0c"),
          ("border-bottom-color", "#585858"), ("border-right-color", "#585858")]
CAPITALS = [("font-size", "10px"), ("font-weight", "700"), ("text-transform", "uppercase"), ("color", "#a0a0a0")]


def press(driven, selector, down):
    """Presses (or releases) the left button over the middle of what the selector finds."""
    r = rect(driven, selector)
    action = ActionBuilder(driven.driver)
    if down:
        action.pointer_action.move_to_location(int(r["left"] + r["width"] / 2), int(r["top"] + r["height"] / 2))
        action.pointer_action.pointer_down()
    else:
        action.pointer_action.pointer_up()
    action.perform()


def test_connection_panel_and_the_waypoint_handle(seeded):
    at = seeded.js(LINE_POINT)
    action = ActionBuilder(seeded.driver)
    action.pointer_action.move_to_location(int(at["x"]), int(at["y"]))
    action.pointer_action.click()
    action.perform()
    assert seeded.wait_js("return document.querySelector('.detail-panel__title')?.textContent;", "Connection", 10)
    # The waypoint's square: an open hand, closed while pressed.
    handle = '.react-flow__edge[data-id="e-1"] .edge-drag-handle'
    assert seeded.wait_js("return !!document.querySelector(arguments[0]);", True, 5, handle)
    assert style(seeded, handle, "cursor") == "grab"
    press(seeded, handle, True)
    try:
        assert seeded.wait_js("return getComputedStyle(document.querySelector(arguments[0])).cursor;",
                              "grabbing", 5, handle) == "grabbing"
    finally:
        press(seeded, handle, False)
    assert seeded.wait_js("return getComputedStyle(document.querySelector(arguments[0])).cursor;",
                          "grab", 5, handle) == "grab"
    # The waypoint's marker lights up while the pointer is over the square dragged by it.
    marker = '.react-flow__edge[data-id="e-1"] .edge-handle'
    fill = "return getComputedStyle(document.querySelector(arguments[0])).fill;"
    hover(seeded, handle)
    assert same_colour(seeded.wait_js(fill, lambda v: same_colour(v, "#ffb000"), 5, marker), "#ffb000")
    seeded.driver.save_screenshot(os.path.join(seeded.root, "waypoint-hover.png"))
    rest_pointer(seeded)
    assert same_colour(seeded.wait_js(fill, lambda v: same_colour(v, "#2a2a2a"), 5, marker), "#2a2a2a")

    swatches = ".detail-panel .color-swatch"
    check_styles(seeded, [(".edge-nodes", p, want) for p, want in SUNKEN] + [
        (".edge-nodes", "background-color", "#111111"),
        (".detail-panel__body", "padding-top", "10px"),
        (".detail-panel__body", "overflow-y", "auto"),
        (".detail-panel .panel-edit-fieldset", "row-gap", "10px"),
        (".detail-panel__footer", "padding-top", "6px"),
        (".detail-panel__footer", "padding-left", "10px"),
        (swatches, "border-top-color", "#d2d2d2"),  # no colour: the clear swatch is the chosen one
        (swatches, "background-color", "#00000000"),
        (swatches, "justify-content", "center"),
        (swatches + ":not(.color-swatch--clear)", "border-top-color", "#6a6a6a"),
        (swatches + ":not(.color-swatch--clear)", "border-bottom-color", "#0c0c0c"),
        (".detail-panel .form-hint", "font-size", "10px"),
        (".detail-panel .form-hint", "color", "#949494"),
        (".panel-add-field__btn", "font-size", "10px"),
        (".panel-add-field__btn", "text-transform", "uppercase"),
        (".panel-add-field__btn", "border-top-style", "dashed"),
    ] + [(".detail-panel .form-group > label", p, want) for p, want in CAPITALS])
    assert "rgba(0, 0, 0, 0.55) 0px 1px 4px 0px inset" in style(seeded, ".edge-nodes", "box-shadow")
    assert style(seeded, swatches, "transform") == "matrix(1.1, 0, 0, 1.1, 0, 0)"
    assert "rgb(210, 210, 210) 0px 0px 0px 1px" in style(seeded, swatches, "box-shadow")
    plain = rect(seeded, swatches + ":not(.color-swatch--clear)")
    assert (plain["width"], plain["height"]) == (22, 22)
    hover(seeded, swatches + ":not(.color-swatch--clear)")
    assert style(seeded, swatches + ":not(.color-swatch--clear)", "transform") == "matrix(1.15, 0, 0, 1.15, 0, 0)"

    # The footer: buttons to the right, Delete pushed to the left edge.
    footer = rect(seeded, ".detail-panel__footer")
    assert rect(seeded, ".detail-panel__footer .btn--danger")["left"] == footer["left"] + 10
    assert rect(seeded, ".detail-panel__footer .btn--primary")["right"] == footer["right"] - 10

    # The field picker's list: the bars' face, below its button, over the panel.
    seeded.driver.find_element(By.CSS_SELECTOR, ".panel-add-field__btn").click()
    assert seeded.wait_js("return !!document.querySelector('.panel-field-picker');", True, 5)
    check_styles(seeded, [
        (".panel-field-picker", "background-color", "#363636"),
        (".panel-field-picker", "z-index", "300"),
        (".param-type-badge", "font-size", "9px"),
        (".param-type-badge", "font-weight", "700"),
        (".param-type-badge", "text-transform", "uppercase"),
    ])
    assert rect(seeded, ".panel-field-picker")["top"] == rect(seeded, ".panel-add-field__btn")["bottom"]
    seeded.driver.save_screenshot(os.path.join(seeded.root, "connection-panel.png"))
    close_panel(seeded)
    seeded.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)


def test_region_panel_field_focus_and_error(seeded):
    support.menu_item(seeded.driver, "Graph Objects", "Add Region").click()
    assert seeded.wait_js("return document.activeElement?.id;", "region-title", 10) == "region-title"
    field = "#region-title"
    check_styles(seeded, [
        (field, "border-top-color", "#ffb000"),
        (field, "border-right-color", "#ffb000"),
        (field, "background-color", "#111111"),
        (field, "padding-top", "3px"),
        (field, "padding-left", "6px"),
    ])
    assert "rgb(255, 176, 0) 0px 0px 0px 1px" in style(seeded, field, "box-shadow")
    assert rect(seeded, field)["width"] == rect(seeded, ".detail-panel .form-group")["width"]
    # A blank title: the error strip; the field, no longer focused, sunken again.
    seeded.driver.find_element(By.CSS_SELECTOR, ".detail-panel__footer .btn--primary").click()
    assert seeded.wait_js("return !!document.querySelector('.detail-panel .form-error');", True, 5)
    check_styles(seeded, [
        (".detail-panel .form-error", "color", "#c83030"),
        (".detail-panel .form-error", "background-color", "#c830301a"),
        (".detail-panel .form-error", "border-top-color", "#c83030"),
        (".detail-panel .form-error", "border-left-style", "solid"),
    ] + [(field, p, want) for p, want in SUNKEN])
    assert "rgba(0, 0, 0, 0.55) 0px 1px 4px 0px inset" in style(seeded, field, "box-shadow")
    seeded.driver.save_screenshot(os.path.join(seeded.root, "region-panel.png"))
    close_panel(seeded)


def test_bulk_edit_panel_and_its_disabled_apply(seeded):
    ActionChains(seeded.driver).key_down(Keys.CONTROL).perform()
    for node_id in ("n-short", "n-note"):
        ActionChains(seeded.driver).move_to_element(seeded.driver.find_element(
            By.CSS_SELECTOR, card(node_id) + " .node-card__title")).pause(0.3).click().pause(0.2).perform()
    ActionChains(seeded.driver).key_up(Keys.CONTROL).perform()
    assert seeded.wait_js("return !!document.querySelector('.bulk-edit-panel');", True, 10)
    panel = rect(seeded, ".bulk-edit-panel")
    assert (panel["width"], rect(seeded, ".bulk-edit-panel .detail-panel__header")["height"]) == (300, 28)
    ghost = ".bulk-edit-panel .btn--ghost"
    apply = ".bulk-edit-panel .btn--primary"
    check_styles(seeded, [
        (".bulk-edit-panel", "background-color", "#212121"),
        (".bulk-edit-panel .detail-panel__header", "background-color", "#363636"),
        (".bulk-edit-panel .form-hint", "font-size", "10px"),
        (ghost, "background-color", "#00000000"),
        (ghost, "border-top-color", "#484848"),
        (ghost, "color", "#a0a0a0"),
        # No field chosen: the footer's disabled button at half opacity, deaf to the pointer.
        (apply, "opacity", "0.5"),
        (apply, "pointer-events", "none"),
    ] + [(".bulk-edit-panel .detail-panel__title", p, want) for p, want in CAPITALS])
    hover(seeded, ghost)
    check_styles(seeded, [(ghost, "background-color", "#353535"), (ghost, "border-top-color", "#585858"),
                          (ghost, "color", "#d2d2d2")])
    rest_pointer(seeded)
    click_canvas(seeded)
    assert seeded.wait_js("return !!document.querySelector('.bulk-edit-panel');", False, 10) is False


def click_canvas(driven):
    """A click on the empty canvas below the folded region: the selection goes."""
    fold = rect(driven, item("r-min"))
    action = ActionBuilder(driven.driver)
    action.pointer_action.move_to_location(int(fold["right"] + 60), int(fold["bottom"] + 30))
    action.pointer_action.click()
    action.perform()


def test_quick_find_quick_connect_and_the_create_picker(seeded):
    keys(seeded, "/")
    assert seeded.wait_js("return document.activeElement?.className;", "quick-find-input", 5) == "quick-find-input"
    keys(seeded, "standard")
    assert seeded.wait_js("return document.querySelectorAll('.quick-find-item').length;", 1, 5) == 1
    dialog = rect(seeded, ".quick-find-dialog")
    assert dialog["width"] == 440 and dialog["top"] == round(dialog["innerHeight"] * 0.2)
    assert (dialog["left"] + dialog["right"]) / 2 == dialog["innerWidth"] / 2
    dot = rect(seeded, ".quick-find-dot")
    assert (dot["width"], dot["height"]) == (8, 8)
    check_styles(seeded, [
        (".quick-find-overlay", "z-index", "1499"),
        (".quick-find-dialog", "z-index", "1500"),
        (".quick-find-dialog", "max-height", "400px"),
        (".quick-find-dialog", "background-color", "#2a2a2a"),
        (".quick-find-dialog", "border-top-color", "#585858"),
        (".quick-find-input", "font-size", "13px"),
        (".quick-find-input", "border-top-style", "none"),
        (".quick-find-list", "max-height", "320px"),
        (".quick-find-item", "font-size", "12px"),
        (".quick-find-item--active", "background-color", "#ffb0001f"),
    ])
    assert style(seeded, ".quick-find-date", "font-family").startswith('"Courier New"')
    seeded.driver.save_screenshot(os.path.join(seeded.root, "quick-find.png"))
    keys(seeded, Keys.ESCAPE)
    assert seeded.wait_js("return !!document.querySelector('.quick-find-dialog');", False, 5) is False

    # Quick connect from a selected card.
    seeded.driver.find_element(By.CSS_SELECTOR, card("n-short") + " .node-card__title").click()
    assert seeded.wait_js("return !!document.querySelector('.detail-panel');", True, 10)
    close_panel(seeded)
    keys(seeded, Keys.TAB)
    assert seeded.wait_js("return !!document.querySelector('.quick-connect-dialog');", True, 5)
    box = rect(seeded, ".quick-connect-dialog")
    assert box["width"] == 340 and (box["left"] + box["right"]) / 2 == box["innerWidth"] / 2
    assert abs((box["top"] + box["bottom"]) / 2 - box["innerHeight"] / 2) <= 0.5
    check_styles(seeded, [
        (".quick-connect-backdrop", "background-color", "#0000008c"),
        (".quick-connect-backdrop", "z-index", "900"),
        (".quick-connect-dialog", "background-color", "#323232"),
        (".quick-connect-dialog", "border-top-color", "#6a6a6a"),
        (".quick-connect-dialog__header", "font-size", "11px"),
        (".quick-connect-dialog__header", "color", "#a0a0a0"),
        (".quick-connect-dialog__source", "font-weight", "700"),
        (".quick-connect-dialog__source", "max-width", "160px"),
    ])
    keys(seeded, Keys.ESCAPE)
    assert seeded.wait_js("return !!document.querySelector('.quick-connect-dialog');", False, 5) is False

    # The create picker, over the canvas.
    rest_pointer(seeded)
    keys(seeded, "n")
    assert seeded.wait_js("return !!document.querySelector('.create-type-picker');", True, 5)
    assert rect(seeded, ".create-type-picker")["width"] == 178
    check_styles(seeded, [
        (".create-type-picker", "background-color", "#363636"),
        (".create-type-picker__header", "font-size", "9px"),
        (".create-type-picker__header", "font-weight", "700"),
        (".create-type-picker__header", "text-transform", "uppercase"),
        (".create-type-picker__header", "color", "#949494"),
        (".create-type-picker__item--active", "background-color", "#ffb00024"),
        (".create-type-picker__item--active", "color", "#ffb000"),
        (".create-type-picker__key", "font-size", "9px"),
        (".create-type-picker__key", "border-top-color", "#6a6a6a"),
    ])
    assert "monospace" in style(seeded, ".create-type-picker__key", "font-family")
    keys(seeded, Keys.ESCAPE)
    assert seeded.wait_js("return !!document.querySelector('.create-type-picker');", False, 5) is False


def test_drop_overlay_over_the_canvas(seeded):
    picture = os.path.join(seeded.root, "drop.png")
    write_png(picture, 8, 8)
    slot = rect(seeded, ".canvas-slot")
    drag = lambda stage, paths, x, y: seeded.call("shell:automation_drag", {
        "stage": stage, "paths": paths, "x": int(x), "y": int(y)})
    assert drag("enter", [picture], slot["left"] + 300, slot["top"] + 400) == {"ok": True, "value": None}
    try:
        assert seeded.wait_js("return !!document.querySelector('.canvas-drop-overlay');", True, 5)
        # An empty canvas's hint hides behind the frame's label.
        seeded.js("const e = document.createElement('div'); e.className = 'canvas-empty'; e.id = 'probe-empty';"
                  "e.textContent = 'hint'; document.querySelector('.canvas-slot').appendChild(e);")
        overlay = rect(seeded, ".canvas-drop-overlay")
        assert [overlay[k] for k in ("left", "top", "width", "height")] == \
            [slot[k] for k in ("left", "top", "width", "height")]
        check_styles(seeded, [
            (".canvas-drop-overlay", "z-index", "50"),
            (".canvas-drop-overlay", "background-color", "#ffb0000f"),
            (".canvas-drop-overlay", "border-top-style", "dashed"),
            (".canvas-drop-overlay", "border-top-width", "2px"),
            (".canvas-drop-overlay", "border-top-color", "#ffb000"),
            (".canvas-drop-overlay", "pointer-events", "none"),
            (".canvas-drop-overlay__label", "font-size", "12px"),
            (".canvas-drop-overlay__label", "font-weight", "600"),
            ("#probe-empty", "visibility", "hidden"),
        ])
        label = rect(seeded, ".canvas-drop-overlay__label")
        fold = rect(seeded, item("r-min"))
        shot = sample(seeded, "drop-overlay", [("label face", label["left"] + 4, label["top"] + 3, "#2a2a2a")])
        # The amber tint over the canvas, between the grid's dots.
        spots = [shot.pixel(fold["right"] + 40 + 7 * i, fold["bottom"] + 40 + 5 * i) for i in range(5)]
        assert sum(near(p, "#252016") for p in spots) >= 4, spots
    finally:
        assert drag("leave", [], 0, 0) == {"ok": True, "value": None}
    assert seeded.wait_js("return !!document.querySelector('.canvas-drop-overlay');", False, 5) is False
    assert style(seeded, "#probe-empty", "visibility") == "visible"
    seeded.js("document.getElementById('probe-empty').remove();")


def test_timeline_strip(seeded):
    toggle = seeded.driver.find_element(By.CSS_SELECTOR, ".menubar__quick")
    toggle.click()
    assert seeded.wait_js("return document.querySelectorAll('.timeline-node').length;", 1, 5) == 1
    try:
        strip = rect(seeded, ".timeline-panel")
        assert strip["height"] == 88 and strip["bottom"] == strip["innerHeight"]
        dot = rect(seeded, ".timeline-node__dot")
        assert (dot["width"], dot["height"]) == (10, 10)
        check_styles(seeded, [
            (".timeline-panel", "background-color", "#141414"),
            (".timeline-panel", "overflow-x", "auto"),
            (".timeline-node__date", "font-size", "9px"),
            (".timeline-node__title", "font-size", "10px"),
            (".timeline-node__title", "max-width", "100px"),
            (".timeline-node__title", "text-overflow", "ellipsis"),
        ])
        assert "monospace" in style(seeded, ".timeline-node__date", "font-family")
        sample(seeded, "timeline", [("strip face", strip["right"] - 20, strip["bottom"] - 6, "#141414")])
        hover(seeded, ".timeline-node")
        assert style(seeded, ".timeline-node__dot", "transform") == "matrix(1.25, 0, 0, 1.25, 0, 0)"
        assert style(seeded, ".timeline-node__dot", "filter").startswith("brightness(")
        rest_pointer(seeded)
    finally:
        toggle.click()
    assert seeded.wait_js("return !!document.querySelector('.timeline-panel');", False, 5) is False


PRESENCE = """
<div class="presence-marquee" id="probe-marquee" style="border-color:#e05a5a;width:40px;height:30px"></div>
<div class="presence-cursor" id="probe-cursor"><svg width="12" height="12"></svg>
  <span class="presence-cursor__name" style="background:#3d9e5f">Ada</span></div>
<div class="minimap-cursor" id="probe-mini" style="background:#3d9e5f;left:900px;top:600px"></div>
<div class="presence-badges" style="position:fixed;z-index:99990;left:600px;top:700px">
  <span class="presence-chip presence-chip--me" id="probe-me"><span class="presence-chip__dot"></span>Me</span>
  <button class="presence-chip presence-chip--peer" id="probe-peer"><span class="presence-chip__dot"></span>Ada</button>
</div>
<div class="presence-toasts"><div class="presence-toast" id="probe-notice">Ada joined</div></div>
"""


def test_presence_marks_on_their_markup(seeded):
    seeded.js(INSERT, PRESENCE, "presence")
    name = "#probe-cursor .presence-cursor__name"
    check_styles(seeded, [
        ("#probe-marquee", "z-index", "199000"),
        ("#probe-marquee", "border-top-width", "1px"),
        ("#probe-marquee", "border-top-style", "solid"),
        ("#probe-cursor", "z-index", "200000"),
        (".presence-toasts", "z-index", "200001"),
        ("#probe-mini", "z-index", "200002"),
        ("#probe-mini", "border-top-color", "#0c0c0c"),
        (name, "top", "16px"),
        (name, "left", "12px"),
        (name, "font-size", "10px"),
        (name, "font-weight", "600"),
        (name, "color", "#0c0c0c"),
        (name, "max-width", "140px"),
        ("#probe-peer", "background-color", "#2a2a2a"),
        ("#probe-peer", "font-size", "10px"),
        ("#probe-peer", "max-width", "140px"),
        ("#probe-me", "background-color", "#00000000"),
        ("#probe-me", "color", "#a0a0a0"),
        ("#probe-notice", "background-color", "#2a2a2a"),
        ("#probe-notice", "border-top-color", "#6a6a6a"),
        ("#probe-notice", "border-bottom-color", "#0c0c0c"),
        ("#probe-notice", "font-size", "11px"),
        ("#probe-notice", "animation-name", "notice-in"),
        ("#probe-notice", "animation-duration", "0.15s"),
    ])
    assert style(seeded, "#probe-cursor svg", "filter").startswith("drop-shadow(")
    frames = seeded.js(KEYFRAMES, "notice-in")
    assert frames and "4px" in frames, frames
    sizes = [(s, rect(seeded, s)["width"], rect(seeded, s)["height"])
             for s in ("#probe-mini", "#probe-peer .presence-chip__dot")]
    assert sizes == [("#probe-mini", 6, 6), ("#probe-peer .presence-chip__dot", 7, 7)]
    hover(seeded, "#probe-peer")
    check_styles(seeded, [("#probe-peer", "color", "#ffffff")])
    rest_pointer(seeded)
    seeded.js("document.getElementById('presence').remove();")

    # A card a peer has selected: a ring in the peer's colour and its glow, on rounded corners.
    seeded.js("const e = document.querySelector(arguments[0]); e.classList.add('node--remote-selected');"
              "e.style.setProperty('--remote-sel-color', '#e05a5a');", item("n-short"))
    try:
        assert style(seeded, item("n-short"), "border-top-left-radius") == "4px"
        ring = style(seeded, item("n-short"), "box-shadow")
        glow = ring.split("0px 0px 0px 2px")[-1]
        assert "rgb(224, 90, 90) 0px 0px 0px 2px" in ring and "10px" in glow and "0.6)" in glow, ring
    finally:
        seeded.js("const e = document.querySelector(arguments[0]); e.classList.remove('node--remote-selected');",
                  item("n-short"))


def test_marquee_selection_rectangle(seeded):
    """Last: the drag leaves the canvas where it likes."""
    # A marquee dragged over empty canvas, read while the button is still down.
    fold = rect(seeded, item("r-min"))
    x, y = int(fold["right"] + 60), int(fold["bottom"] + 30)
    press = ActionBuilder(seeded.driver)
    press.pointer_action.move_to_location(x, y)
    press.pointer_action.pointer_down()
    press.pointer_action.move_to_location(x + 40, y + 30)
    press.pointer_action.move_to_location(x + 80, y + 60)
    press.perform()
    try:
        assert seeded.wait_js("return !!document.querySelector('.react-flow__selection');", True, 5)
        check_styles(seeded, [
            (".react-flow__selection", "background-color", "#ffb0000d"),
            (".react-flow__selection", "border-top-color", "#ffb000"),
            (".react-flow__selection", "border-top-width", "1px"),
            (".react-flow__selection", "border-top-style", "solid"),
            (".react-flow__selection", "border-top-left-radius", "0px"),
        ])
    finally:
        release = ActionBuilder(seeded.driver)
        release.pointer_action.pointer_up()
        release.perform()


def test_context_menu_of_a_region(seeded):
    """After the marquee: a right press leaves its button held for the page."""
    ActionChains(seeded.driver).context_click(seeded.driver.find_element(
        By.CSS_SELECTOR, item("r-min") + " .region-card__title")).perform()
    ActionChains(seeded.driver).reset_actions()
    menu = ".canvas-context-menu[role=menu]"
    assert seeded.wait_js("return !!document.querySelector(arguments[0]);", True, 5, menu)
    row = menu + " .context-menu-item"
    assert rect(seeded, menu)["width"] >= 165
    check_styles(seeded, [
        (".context-menu-overlay:not(#probe-ctx-overlay)", "z-index", "999"),
        (menu, "z-index", "1000"),
        (menu, "background-color", "#363636"),
        (menu, "border-top-color", "#6a6a6a"),
        (menu, "border-right-color", "#0c0c0c"),
        (row, "font-size", "11px"),
        (row, "padding-top", "4px"),
        (row, "padding-left", "12px"),
        (".context-menu-separator", "border-top-color", "#0c0c0c"),
        (".context-menu-separator", "border-bottom-color", "#ffffff0f"),
        # A minimised region's Lock expands it first, and says so.
        (".context-menu-item__note", "color", "#c97a1a"),
        (".context-menu-item__note", "font-size", "9px"),
        (".context-menu-item__note", "font-style", "italic"),
    ])
    assert "24px" in style(seeded, menu, "box-shadow")
    seeded.driver.save_screenshot(os.path.join(seeded.root, "context-menu.png"))
    seeded.js("document.querySelector('.context-menu-item__note').parentElement.id = 'probe-noted';")
    assert rect(seeded, ".context-menu-item__note")["right"] == rect(seeded, "#probe-noted")["right"] - 12
    hover(seeded, row)
    check_styles(seeded, [(row, "background-color", "#ffb00024"), (row, "color", "#ffb000"),
                          (row + " > svg", "color", "#ffb000")])
    hover(seeded, menu + " .context-menu-item--danger")
    check_styles(seeded, [(menu + " .context-menu-item--danger", "color", "#c83030")])
    seeded.js("document.querySelector('.context-menu-overlay:not(#probe-ctx-overlay)').click();")
    assert seeded.wait_js("return !!document.querySelector(arguments[0]);", False, 5, menu) is False
