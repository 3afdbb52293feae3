"""Pointer gestures at a hand's pace in the real window, sent as real X events through XTEST, as a
mouse sends them: a connection dragged from a card's handle and dropped on the card two rows down
joins that card wherever on it the drop lands, at the compact level and at the full one; a click
0.1 s after the pointer reaches a card reaches that card, at the compact level and just above it; and edges drawn at zoom 0.19
keep their weights and label boxes beside the page's own edges at 0.2. One app start, in order."""
import json
import math
import os
import struct
import time
import zlib

import pytest

import support
from canvas_support import SELECTED, close_panel, graph, nodes_by_title, wheel
from x_pointer import LEFT, RIGHT, XPointer

COLUMNS, ROWS = 4, 5
DX, DY = 260, 100
# Edges weighted 1, 5 and 9 and one with a quick note, each between two cards on a row below the grid.
WEIGHTS = [("1", None), ("5", None), ("9", None), ("5", "a quick note on this edge")]
EDGE_TOP, EDGE_ROW, EDGE_LENGTH = 700, 140, 1300

VIEW = """
const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/
  .exec(document.querySelector('.react-flow__viewport').style.transform);
const r = document.querySelector('.react-flow__pane').getBoundingClientRect();
return {x: Number(m[1]), y: Number(m[2]), zoom: Number(m[3]), left: r.left, top: r.top, width: r.width, height: r.height};
"""
# A card's page element once the canvas library shows it: its box and its right handle's centre.
LIVE = """
const n = [...document.querySelectorAll('.react-flow__node')]
  .find((n) => n.querySelector('.node-card__title')?.textContent === arguments[0]);
if (!n || getComputedStyle(n).visibility !== 'visible') return null;
const r = n.getBoundingClientRect();
const h = n.querySelector('.react-flow__handle-right')?.getBoundingClientRect();
return h ? {x: r.left, y: r.top, w: r.width, h: r.height, hx: h.left + h.width / 2, hy: h.top + h.height / 2} : null;
"""
MENU = "return [...document.querySelectorAll('.canvas-context-menu .context-menu-item__label')].map((l) => l.textContent);"
LAYER_SHOWN = ("const c = document.querySelector('canvas.compact-layer');"
               "return !!c && c.style.display !== 'none' && c.width > 0;")
EDGE_ELEMENTS = "return document.querySelectorAll('.react-flow__edge').length;"
IDS = {}
POINTER = []


def title(row, column):
    return "Hand %d-%d" % (row, column)


def view(driven):
    return driven.js(VIEW)


def on_screen(v, x, y):
    """The page point of a canvas point in the view."""
    return v["left"] + v["x"] + x * v["zoom"], v["top"] + v["y"] + y * v["zoom"]


def zoom_to(driven, target):
    """Wheel turns over the canvas until the zoom is the target (the wheel zooms by 2^(-dy/500))."""
    for _ in range(6):
        zoom = view(driven)["zoom"]
        if abs(zoom / target - 1) < 0.002:
            break
        wheel(driven, int(round(500 * math.log2(zoom / target))))
        time.sleep(0.6)
    zoom = view(driven)["zoom"]
    assert abs(zoom / target - 1) < 0.01, zoom
    return zoom


def xpointer(driven):
    if not POINTER:
        POINTER.append(XPointer(driven))
    return POINTER[0]


def test_a_map_of_cards_in_rows_and_weighted_edges_below_them(driven):
    for r in range(ROWS):
        for c in range(COLUMNS):
            reply = driven.call("create_node", {"input": {"title": title(r, c), "x": c * DX, "y": r * DY}})
            assert reply["ok"], reply
            IDS[title(r, c)] = reply["value"]["id"]
    # Each card joined to its right neighbour, as the benchmark's maps are.
    for r in range(ROWS):
        for c in range(COLUMNS - 1):
            reply = driven.call("create_edge", {"input": {"sourceId": IDS[title(r, c)], "targetId": IDS[title(r, c + 1)],
                                                          "sourceHandle": "right", "targetHandle": "left"}})
            assert reply["ok"], reply
    settings = driven.call("get_graph_settings")["value"]
    width = [d for d in settings["edgeParamDefs"]
             if d["drivesWidth"] and d["presetId"] == settings["activePresetId"]][0]
    for i, (weight, note) in enumerate(WEIGHTS):
        ends = []
        for side, x in (("s", 0), ("t", EDGE_LENGTH)):
            reply = driven.call("create_node", {"input": {"title": "Weight %d%s" % (i, side), "x": x,
                                                          "y": EDGE_TOP + i * EDGE_ROW}})
            assert reply["ok"], reply
            ends.append(reply["value"]["id"])
        reply = driven.call("create_edge", {"input": {
            "sourceId": ends[0], "targetId": ends[1], "sourceHandle": "right", "targetHandle": "left",
            "paramValues": [{"paramDefId": width["id"], "value": weight, "isEnabled": True}]}})
        assert reply["ok"], reply
        if note:
            edge = reply["value"]
            reply = driven.call("update_edge", {"input": {"id": edge["id"], "paramValues": [
                {k: v[k] for k in ("paramDefId", "value", "isEnabled")} for v in edge["paramValues"]],
                "label": note, "color": None}})
            assert reply["ok"], reply
    driven.driver.refresh()
    shown = "return document.querySelectorAll('.react-flow__node').length + (document.querySelector('canvas.compact-layer')?.width ?? 0);"
    assert driven.wait_js(shown, lambda n: n > 0, 30)
    time.sleep(1)
    xpointer(driven)


def hover(driven, xp, v, name):
    """The pointer onto a card's left part, until the card is a page element: its box on the page."""
    node = nodes_by_title(driven)[name]
    xp.move(*on_screen(v, node["x"] + 30, node["y"] + 12))
    live = driven.wait_js(LIVE, lambda b: b is not None, 5, name)
    assert live is not None, "%s under the pointer is no page element" % name
    return live


def card_size(driven, xp, v):
    """A grid card's size in canvas units at the view's zoom, measured on a card no drop uses."""
    live = hover(driven, xp, v, title(ROWS - 1, COLUMNS - 1))
    return live["w"] / v["zoom"], live["h"] / v["zoom"]


# Drop points on the card two rows down, as fractions of its box (or canvas units below its top),
# and the handle the edge must end at where one side is plainly nearest.
DROPS = [
    ("centre", (0.5, 0.5), None),
    ("20 units below the top handle", (0.5, "20"), None),
    ("near the top handle", (0.5, 0.18), "top"),
    ("near the bottom handle", (0.5, 0.82), "bottom"),
    ("near the left handle", (0.05, 0.5), "left"),
    ("near the right handle", (0.95, 0.5), "right"),
    ("near the card's edge, low left", (0.15, 0.85), None),
]


def drop(driven, xp, v, source, at):
    """A handle drag as a hand makes it: the pointer rests on the source card, presses its right
    handle, moves to the drop point in six steps, holds still 0.4 s and lets go. The edges it stored."""
    before = {e["id"] for e in graph(driven)["edges"]}
    # A new edge opens its panel over the canvas's right side; the hand closes it first.
    close_panel(driven)
    live = hover(driven, xp, v, source)
    # The hovered card opens its details after 0.3 s, which moves its right handle: the hand
    # presses where it sees the handle once the card has stopped changing.
    for _ in range(20):
        time.sleep(0.15)
        live, last = driven.js(LIVE, source), live
        if live == last:
            break
    xp.drag(live["hx"], live["hy"], at[0] - live["hx"], at[1] - live["hy"], steps=6, hold_s=0.4)
    support.wait_for(lambda: len(graph(driven)["edges"]) > len(before), 1.2)
    time.sleep(0.3)
    stored = graph(driven)
    titles = {n["id"]: n["title"] for n in stored["nodes"]}
    new = [e for e in stored["edges"] if e["id"] not in before and titles.get(e["sourceId"]) == source]
    # The pointer goes back to the empty canvas, so the next drag starts from nothing live.
    xp.move(*on_screen(v, -200, -200))
    time.sleep(0.5)
    return new


def titles_of(driven):
    return {n["id"]: n["title"] for n in graph(driven)["nodes"]}


def drops_at(driven, zoom):
    xp = xpointer(driven)
    zoom_to(driven, zoom)
    v = view(driven)
    width, height = card_size(driven, xp, v)
    nodes = nodes_by_title(driven)
    got, want = [], []
    for column in (1, 2):
        source, target = title(0, column), title(2, column)
        t = nodes[target]
        for name, (fx, fy), side in DROPS:
            y = float(fy) if isinstance(fy, str) else fy * height
            at = on_screen(v, t["x"] + fx * width, t["y"] + y)
            new = drop(driven, xp, v, source, at)
            got.append((name, [(titles_of(driven).get(e["targetId"]), e["targetHandle"] if side else None) for e in new]))
            want.append((name, [(target, side)]))
    s = nodes[title(0, 1)]
    for name, (x, y) in (("the card it starts from", (s["x"] + width / 2, s["y"] + height / 2)),
                         ("the empty canvas below the rows", (1.5 * DX, (ROWS - 1) * DY + 220))):
        got.append((name, [e["targetId"] for e in drop(driven, xp, v, title(0, 1), on_screen(v, x, y))]))
        want.append((name, []))
    return got, want


def test_at_the_compact_level_a_connection_dropped_on_a_card_two_rows_down_joins_that_card(driven):
    got, want = drops_at(driven, 0.15)
    assert got == want, got


def test_at_the_full_level_a_connection_dropped_on_a_card_two_rows_down_joins_that_card(driven):
    got, want = drops_at(driven, 0.5)
    assert got == want, got


# The zooms of the early clicks: the compact level, and just above it, where full cards may still
# be joining the page as elements.
EARLY_CLICK_ZOOMS = [0.15, 0.3]


@pytest.mark.parametrize("zoom", EARLY_CLICK_ZOOMS)
def test_a_click_0_1_s_after_the_pointer_reaches_a_card_reaches_that_card(driven, zoom):
    xp = xpointer(driven)
    close_panel(driven)
    xp.move(*on_screen(view(driven), -300, -300))
    zoom_to(driven, zoom)
    v = view(driven)
    nodes = nodes_by_title(driven)
    menus, selected = [], []
    for i in range(5):
        # From the empty canvas between two rows onto a card's middle, in six steps.
        for button, row, seen in ((RIGHT, 1 + i % 3, menus), (LEFT, 3 - i % 3, selected)):
            name = title(row, (i + (button == LEFT)) % COLUMNS)
            n = nodes[name]
            # The pointer enters the card on its last step but one, as a quick hand's does.
            start = on_screen(v, n["x"] + 80, n["y"] - 58)
            end = on_screen(v, n["x"] + 80, n["y"] + 14)
            xp.move(*start)
            time.sleep(0.4)
            xp.click(*end, button=button, after_s=0.1, glide_from=start)
            if button == RIGHT:
                menu = driven.wait_js(MENU, lambda m: len(m) > 0, 3)
                seen.append((name, (menu or [None])[0]))
                driven.js("document.querySelector('.context-menu-overlay')?.click();")
                assert driven.wait_js(MENU, [], 3) == []
            else:
                seen.append((name, driven.wait_js(SELECTED, [name], 3)))
                close_panel(driven)
    assert menus == [(name, "Select Connected") for name, _ in menus], (menus, selected)
    assert selected == [(name, [name]) for name, _ in selected], (menus, selected)


def png_pixels(data):
    """The RGB rows of a PNG screenshot (8-bit RGB or RGBA, not interlaced)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def ink(rows, x0, x1, y, reach=4):
    """How much brighter than the background a horizontal line is across columns x0..x1: the sum
    over the column strip of each pixel's brightness above the strip's darkest."""
    strip = [rows[yy][x0:x1] for yy in range(y - reach, y + reach + 1)]
    floor = min(sum(p) for line in strip for p in line)
    return sum(sum(p) - floor for line in strip for p in line) / (x1 - x0)


def edge_looks(driven, zoom, name):
    v = view(driven)
    shot = driven.driver.get_screenshot_as_png()
    with open(os.path.join(driven.root, name), "wb") as f:
        f.write(shot)
    rows = png_pixels(shot)
    nodes = nodes_by_title(driven)
    looks = []
    for i in range(len(WEIGHTS)):
        s = nodes["Weight %ds" % i]
        # The stretch of line between a quarter and 40 % of the way, away from cards and label.
        x0, y = on_screen(v, s["x"] + EDGE_LENGTH * 0.25, s["y"] + 15.5)
        x1, _ = on_screen(v, s["x"] + EDGE_LENGTH * 0.4, s["y"] + 15.5)
        line = ink(rows, int(x0), int(x1), int(round(y)))
        # The label box on the line's middle: brighter greys than the line alone around it.
        cx, cy = on_screen(v, s["x"] + EDGE_LENGTH / 2, s["y"] + 15.5)
        box = [rows[yy][xx] for yy in range(int(cy) - 3, int(cy) + 4) for xx in range(int(cx) - 12, int(cx) + 13)]
        looks.append({"line": line, "grey": sum(1 for p in box if 0x30 <= min(p) and max(p) - min(p) < 8)})
    return looks


def test_edges_at_0_19_keep_their_weights_and_label_boxes_as_the_page_edges_at_0_2(driven):
    xp = xpointer(driven)
    close_panel(driven)
    xp.move(*on_screen(view(driven), -300, -300))
    zoom_to(driven, 0.19)
    assert driven.wait_js(LAYER_SHOWN, True, 5)
    time.sleep(1)
    drawn = edge_looks(driven, 0.19, "edges-0.19.png")
    zoom_to(driven, 0.201)
    assert driven.wait_js(EDGE_ELEMENTS, lambda n: n >= ROWS * (COLUMNS - 1) + len(WEIGHTS), 10)
    time.sleep(1.5)
    page = edge_looks(driven, 0.201, "edges-0.2.png")
    report = json.dumps({"drawn": drawn, "page": page})
    light, middle, heavy = (d["line"] for d in drawn[:3])
    # Weights told apart: each heavier line carries more ink, as the page's do, by about their ratio.
    assert light < middle < heavy, report
    assert page[0]["line"] < page[1]["line"] < page[2]["line"], report
    assert 0.5 < (light / heavy) / (page[0]["line"] / page[2]["line"]) < 2, report
    # The quick note's label box shows as a grey run on its line's middle at both zooms.
    assert drawn[3]["grey"] >= 8 and page[3]["grey"] >= 8, report
