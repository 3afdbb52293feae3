"""The compact level in the real window: below zoom 0.2 one drawn layer paints the map and only
the cards and edges a person works with are page elements. A card under the pointer takes a
click, a double-click, a drag, a handle drag and a right-click; an edge under the pointer takes
a click; a marquee selects from the cards' places; a 2,000-card map at fit-all and at zoom 0.3, and
a card created, recoloured and deleted through the API on it at fit-all, each on the drawn layer
within a second, and the drawn layer moving with the view in every frame of a hand's pan and wheel.
The cases run in order on one app start, the large map last."""
import json
import math
import os
import time
import uuid

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder

import support
from x_pointer import MIDDLE, XPointer
from canvas_support import SELECTED, ZOOM, close_panel, graph, nodes_by_title, reload_page, wheel

ROW = ["Compact %d" % i for i in range(1, 7)]
SPACING = 400
# Where the view is: the pane's corner on screen and the canvas's transform.
VIEW = """
const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/
  .exec(document.querySelector('.react-flow__viewport').style.transform);
const r = document.querySelector('.react-flow__pane').getBoundingClientRect();
return {x: Number(m[1]), y: Number(m[2]), zoom: Number(m[3]), left: r.left, top: r.top, width: r.width, height: r.height};
"""
LAYER = ("const c = document.querySelector('canvas.compact-layer');"
         "return c ? {cards: c.dataset.cards ?? null, shown: c.style.display !== 'none'} : null;")
LIVE_CARDS = ("return [...document.querySelectorAll('.react-flow__node')].map((n) =>"
              " n.querySelector('.node-card--lod-compact .node-card__title')?.textContent ?? '(full card)');")
LIVE_EDGES = "return [...document.querySelectorAll('.react-flow__edge')].map((e) => e.dataset.id);"
HEADING = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"
MENU = "return [...document.querySelectorAll('.canvas-context-menu .context-menu-item__label')].map((l) => l.textContent);"
ELEMENT_AT = ("const e = document.elementFromPoint(arguments[0], arguments[1]);"
              "return e ? e.getAttribute('class') : null;")
# A live card's handle on the given side, with its box on screen.
HANDLE = """
const card = [...document.querySelectorAll('.react-flow__node')]
  .find((n) => n.querySelector('.node-card__title')?.textContent === arguments[0]);
const h = card?.querySelector('.react-flow__handle-' + arguments[1]);
if (!h) return null;
const r = h.getBoundingClientRect();
return {x: r.left + r.width / 2, y: r.top + r.height / 2};
"""
IDS = {}
# A card's size in canvas units at the compact level, measured on the first live card.
SIZE = {}


def view(driven):
    return driven.js(VIEW)


def on_screen(driven, x, y):
    """The window point of a canvas point."""
    v = view(driven)
    return v["left"] + v["x"] + x * v["zoom"], v["top"] + v["y"] + y * v["zoom"]


def pointer_to(driven, x, y, press=False):
    """The pointer onto a canvas point, as a person moves it there and rests a moment."""
    sx, sy = on_screen(driven, x, y)
    action = ActionBuilder(driven.driver)
    action.pointer_action.move_to_location(int(round(sx)), int(round(sy))).pause(0.3)
    if press:
        action.pointer_action.pointer_down().pause(0.1)
    action.perform()


def hover_card(driven, title):
    """The pointer onto the card's centre-left area; the card becomes a page element."""
    node = nodes_by_title(driven)[title]
    pointer_to(driven, node["x"] + 40, node["y"] + 20)
    live = driven.wait_js(LIVE_CARDS, lambda v: title in v, 5)
    assert title in live, "hovered %s, page elements: %s" % (title, live)
    return node


def click_here(driven, double=False):
    chain = ActionChains(driven.driver).pause(0.3)
    (chain.double_click() if double else chain.click()).pause(0.3).perform()


def edge_id(driven, source, target):
    by_id = {n["id"]: n["title"] for n in graph(driven)["nodes"]}
    found = [e["id"] for e in graph(driven)["edges"] if (by_id[e["sourceId"]], by_id[e["targetId"]]) == (source, target)]
    assert len(found) == 1, found
    return found[0]


def test_zoomed_to_0_1_the_drawn_layer_paints_the_row_and_no_card_is_a_page_element(driven):
    for i, title in enumerate(ROW):
        reply = driven.call("create_node", {"input": {"title": title, "x": i * SPACING, "y": 0}})
        assert reply["ok"], reply
        IDS[title] = reply["value"]["id"]
    # Neighbours are joined right to left, but for the last two cards, which a handle drag joins.
    for a, b in zip(ROW[:4], ROW[1:5]):
        reply = driven.call("create_edge", {"input": {"sourceId": IDS[a], "targetId": IDS[b],
                                                      "sourceHandle": "right", "targetHandle": "left"}})
        assert reply["ok"], reply
    reload_page(driven, 6)
    for _ in range(12):
        wheel(driven, 300)
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 0.1) < 1e-6, 10) - 0.1) < 1e-6
    assert driven.wait_js(LAYER, lambda v: v is not None and v["cards"] == "6" and v["shown"], 10) == \
        {"cards": "6", "shown": True}
    assert driven.wait_js(LIVE_CARDS, [], 10) == []


def test_a_card_under_the_pointer_is_a_page_element_and_a_click_selects_it_and_opens_its_panel(driven):
    hover_card(driven, ROW[1])
    box = driven.js("const n = [...document.querySelectorAll('.react-flow__node')].find((n) =>"
                    " n.querySelector('.node-card__title')?.textContent === arguments[0]).getBoundingClientRect();"
                    "return [n.width, n.height];", ROW[1])
    zoom = view(driven)["zoom"]
    SIZE.update(width=box[0] / zoom, height=box[1] / zoom)
    assert 120 <= SIZE["width"] <= 240 and 25 <= SIZE["height"] <= 60, SIZE
    click_here(driven)
    assert driven.wait_js(SELECTED, [ROW[1]]) == [ROW[1]]
    assert driven.wait_js(HEADING, ROW[1]) == ROW[1]
    close_panel(driven)


def test_a_double_click_on_a_compact_card_selects_it_and_opens_its_panel(driven):
    hover_card(driven, ROW[2])
    click_here(driven, double=True)
    assert driven.wait_js(SELECTED, [ROW[2]]) == [ROW[2]]
    assert driven.wait_js(HEADING, ROW[2]) == ROW[2]
    # The double-click reached the card, not the empty canvas, which asks for a new node.
    assert len(graph(driven)["nodes"]) == 6
    close_panel(driven)


def test_a_dragged_compact_card_moves_by_the_screen_distance_over_the_zoom(driven):
    before = hover_card(driven, ROW[0])
    zoom = view(driven)["zoom"]
    dx, dy = 16, 30
    # The canvas library starts a drag at the first move past its 1 px threshold and measures
    # from there: the nudge is that move, as a person's first twitch of the mouse is.
    action = ActionBuilder(driven.driver)
    action.pointer_action.pointer_down().pause(0.1).move_by(1, 1).pause(0.1) \
        .move_by(dx // 2, dy // 2).pause(0.1).move_by(dx - dx // 2, dy - dy // 2).pause(0.2).pointer_up()
    action.perform()
    assert support.wait_for(lambda: nodes_by_title(driven)[ROW[0]]["x"] != before["x"], 10)
    time.sleep(0.5)
    after = nodes_by_title(driven)[ROW[0]]
    moved = (after["x"] - before["x"], after["y"] - before["y"])
    assert abs(moved[0] - dx / zoom) <= 2 and abs(moved[1] - dy / zoom) <= 2, (moved, zoom)
    assert [n["x"] for t, n in sorted(nodes_by_title(driven).items()) if t != ROW[0]] == \
        [i * SPACING for i in range(1, 6)]
    close_panel(driven)


def test_a_drag_from_a_compact_cards_right_handle_onto_another_cards_place_stores_one_edge(driven):
    count = len(graph(driven)["edges"])
    hover_card(driven, ROW[4])
    handle = driven.js(HANDLE, ROW[4], "right")
    assert handle is not None, driven.js(LIVE_CARDS)
    sx, sy = int(round(handle["x"])), int(round(handle["y"]))
    assert "react-flow__handle-right" in (driven.js(ELEMENT_AT, sx, sy) or "")
    target = nodes_by_title(driven)[ROW[5]]
    tx, ty = on_screen(driven, target["x"] + 40, target["y"] + 20)
    press = ActionBuilder(driven.driver)
    press.pointer_action.move_to_location(sx, sy).pause(0.3).pointer_down().pause(0.1)
    for k in range(1, 5):
        press.pointer_action.move_to_location(int(round(sx + (tx - sx) * k / 4)), int(round(sy + (ty - sy) * k / 4))) \
            .pause(0.3)
    press.perform()
    # What the page shows while the pointer rests on the other card with the button down.
    connecting = driven.js("return !!document.querySelector('.react-flow__connection');")
    live = driven.wait_js(LIVE_CARDS, lambda v: ROW[5] in v, 3)
    release = ActionBuilder(driven.driver)
    release.pointer_action.pause(0.2).pointer_up()
    release.perform()
    assert connecting, "no connection line after the press on the handle"
    assert ROW[5] in live, "page elements while over %s: %s" % (ROW[5], live)
    assert support.wait_for(lambda: len(graph(driven)["edges"]) == count + 1, 10), graph(driven)["edges"]
    time.sleep(1)
    edges = graph(driven)["edges"]
    assert len(edges) == count + 1
    new = [e for e in edges if e["sourceId"] == IDS[ROW[4]]]
    assert [(e["targetId"], e["sourceHandle"]) for e in new] == [(IDS[ROW[5]], "right")]


def test_an_edge_under_the_pointer_is_a_page_element_and_a_click_opens_its_connection_panel(driven):
    close_panel(driven)
    nodes = nodes_by_title(driven)
    a, b = nodes[ROW[2]], nodes[ROW[3]]
    wanted = edge_id(driven, ROW[2], ROW[3])
    # The straight line from the right handle of one card to the left handle of the next.
    pointer_to(driven, (a["x"] + SIZE["width"] + b["x"]) / 2, a["y"] + SIZE["height"] / 2)
    live = driven.wait_js(LIVE_EDGES, lambda v: wanted in v, 5)
    assert wanted in live, "edge %s under the pointer, edge elements: %s, cards: %s" % (wanted, live,
                                                                                      driven.js(LIVE_CARDS))
    click_here(driven)
    assert driven.wait_js(HEADING, "Connection") == "Connection"
    assert driven.js("return [...document.querySelectorAll('.edge-nodes .edge-node-label')].map((b) => b.textContent);") \
        == [ROW[2], ROW[3]]
    close_panel(driven)


def test_a_marquee_at_the_compact_level_selects_the_three_cards_whose_places_it_covers(driven):
    close_panel(driven)
    nodes = nodes_by_title(driven)
    first, last = nodes[ROW[1]], nodes[ROW[3]]
    pad = 60
    x0, y0 = first["x"] - pad, first["y"] - pad
    x1, y1 = last["x"] + SIZE["width"] + pad, last["y"] + SIZE["height"] + pad
    # From the empty canvas above and left of the first card to below and right of the last.
    start = [int(round(c)) for c in on_screen(driven, x0, y0)]
    assert "react-flow__pane" in (driven.js(ELEMENT_AT, *start) or "").split()
    pointer_to(driven, x0, y0, press=True)
    drag = ActionBuilder(driven.driver)
    for x, y in (((x0 + x1) / 2, (y0 + y1) / 2), (x1, y1)):
        sx, sy = on_screen(driven, x, y)
        drag.pointer_action.move_to_location(int(round(sx)), int(round(sy))).pause(0.1)
    drag.pointer_action.pause(0.2).pointer_up()
    drag.perform()
    assert sorted(driven.wait_js(SELECTED, lambda v: len(v) == 3)) == ROW[1:4]
    assert driven.wait_js(HEADING, "3 nodes selected") == "3 nodes selected"


def test_a_right_click_on_a_compact_card_opens_its_menu(driven):
    hover_card(driven, ROW[4])
    ActionChains(driven.driver).pause(0.3).context_click().pause(0.3).perform()
    # After a right-button action WebDriver keeps the button down: the actions are released.
    ActionBuilder(driven.driver).clear_actions()
    menu = driven.wait_js(MENU, lambda v: len(v) > 0, 5)
    assert menu[:5] == ["Select Connected", "Trace impact (downstream)", "Trace causes (upstream)",
                        "Bring to Front", "Send to Back"], menu
    driven.js("document.querySelector('.context-menu-overlay').click();")
    assert driven.wait_js(MENU, []) == []


def big_map(doc, columns=25, rows=80):
    """The graph document with 2,000 cards in rows and each joined to its right neighbour."""
    template = dict(doc["nodes"][0])
    colours = ["#388bfd", "#3fb950", "#d29922", "#bc8cff", "#f78166", "#f778ba", None]
    ids = [[str(uuid.UUID(int=1 + r * columns + c)) for c in range(columns)] for r in range(rows)]
    nodes = [{**template, "id": ids[r][c], "title": "Card %04d" % (1 + r * columns + c), "x": c * 200.0,
              "y": r * 50.0, "color": colours[(r * columns + c) % len(colours)]}
             for r in range(rows) for c in range(columns)]
    edges = [{"id": str(uuid.UUID(int=10 ** 6 + r * columns + c)), "sourceId": ids[r][c], "targetId": ids[r][c + 1],
              "sourceHandle": "right", "targetHandle": "left", "paramValues": [], "waypoints": None,
              "externalId": None, "label": None, "color": None}
             for r in range(rows) for c in range(columns - 1)]
    return {**doc, "nodes": nodes, "edges": edges, "regions": []}


def test_a_2000_card_map_at_fit_all_and_at_zoom_0_3(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    doc = json.dumps(big_map(json.loads(body)))
    assert len(doc) < 2 * 1024 * 1024
    assert driven.api.request("POST", "/api/import", doc)[0] == 204
    # The first show of a map fits all of it.
    driven.driver.refresh()
    layer = driven.wait_js(LAYER, lambda v: v is not None and v["cards"] == "2000", 60)
    assert layer == {"cards": "2000", "shown": True}
    zoom = driven.js(ZOOM)
    assert 0.1 <= zoom < 0.2
    time.sleep(1)
    driven.driver.save_screenshot(os.path.join(driven.root, "compact-2000-fit.png"))
    assert driven.js(LIVE_CARDS) == []

    # The wheel's zoom factor is 2 to the power of -deltaY / 500.
    for _ in range(4):
        zoom = driven.js(ZOOM)
        if abs(zoom - 0.3) < 0.01:
            break
        wheel(driven, int(round(-500 * math.log2(0.3 / zoom))))
        driven.wait_js(ZOOM, lambda z, before=zoom: z != before, 10)
        time.sleep(0.5)
    assert abs(driven.js(ZOOM) - 0.3) < 0.01
    # Zoomed in, the drawn layer goes once the cards in view are page elements.
    assert driven.wait_js(LAYER, lambda v: v is not None and not v["shown"], 60)["shown"] is False
    mounted = set(driven.js("return [...document.querySelectorAll('.react-flow__node .node-card__title')]"
                            ".map((t) => t.textContent);"))
    driven.driver.save_screenshot(os.path.join(driven.root, "compact-2000-zoom-0.3.png"))
    v = view(driven)
    left, top = -v["x"] / v["zoom"], -v["y"] / v["zoom"]
    right, bottom = left + v["width"] / v["zoom"], top + v["height"] / v["zoom"]
    in_view = {n["title"] for n in graph(driven)["nodes"] if left < n["x"] < right and top < n["y"] < bottom}
    assert len(in_view) > 500
    missing = in_view - mounted
    assert not missing, "%d of the %d cards in view are not on the page when the drawn layer goes" % (
        len(missing), len(in_view))


PAINTED = ("const c = document.querySelector('canvas.compact-layer');"
           "return [Number(c.dataset.cards), Number(c.dataset.paints)];")


def test_a_change_through_the_api_at_fit_all_reaches_the_drawn_layer_within_a_second(driven):
    # The 2,000-card map of the case before, shown whole again.
    driven.driver.refresh()
    cards, _ = driven.wait_js(PAINTED, lambda v: v[0] == 2000, 60)
    assert driven.js(ZOOM) < 0.2
    time.sleep(1)

    def timed(method, path, body, shown):
        """The request, then the layer's [cards, paints] once it shows the change, and the seconds it took."""
        before = driven.js(PAINTED)
        sent = time.time()
        status, text = driven.api.request(method, path, None if body is None else json.dumps(body))
        assert status in (200, 201, 204), (status, text[:200])
        after = driven.wait_js(PAINTED, lambda v: shown(before, v), 5)
        return time.time() - sent, shown(before, after), text

    took, shown, text = timed("POST", "/api/nodes", {"title": "From a script", "x": 2500, "y": 2000},
                              lambda b, v: v[0] == b[0] + 1)
    assert shown and took < 1, "the new card reached the layer after %.2f s" % took
    node = json.loads(text)
    time.sleep(0.5)
    took, shown, _ = timed("PATCH", "/api/nodes/" + node["id"], {"color": "#e5534b"}, lambda b, v: v[1] > b[1])
    assert shown and took < 1, "the new colour reached the layer after %.2f s" % took
    time.sleep(0.5)
    took, shown, _ = timed("DELETE", "/api/nodes/" + node["id"], None, lambda b, v: v[0] == b[0] - 1)
    assert shown and took < 1, "the deleted card left the layer after %.2f s" % took


# Each frame until the time is up: the view's transform, the drawn layer's and the layer's repaint count.
IN_STEP = """
const parse = (t) => {
  const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([-0-9.e]+)\\)/.exec(t);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;
};
const layer = document.querySelector('canvas.compact-layer');
const view = document.querySelector('.react-flow__viewport');
window.__inStep = [];
const end = performance.now() + arguments[0];
const tick = () => {
  window.__inStep.push([parse(view.style.transform), parse(layer.style.transform), layer.dataset.paints]);
  if (performance.now() < end) requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
"""


def test_the_drawn_layer_moves_with_the_view_in_every_frame_of_a_hands_pan_and_wheel(driven):
    # The 2,000-card map of the cases before, at fit-all.
    driven.driver.refresh()
    driven.wait_js(PAINTED, lambda v: v[0] == 2000, 60)
    time.sleep(1)
    pointer = XPointer(driven)
    v = view(driven)
    x, y = v["left"] + v["width"] / 2, v["top"] + v["height"] / 2
    driven.js(IN_STEP, 6000)
    pointer.drag(x, y, 240, 90, button=MIDDLE)
    pointer.wheel(x, y, -2)
    pointer.drag(x, y, -200, -120, button=MIDDLE)
    time.sleep(0.3)
    frames = [f for f in driven.js("return window.__inStep;") if f[0] and f[1]]
    assert len(frames) > 30, frames
    # Between two repaints the layer's corner is one canvas point and its scale one painted zoom: in
    # every frame where the view has moved, the layer has moved with it, not a frame later.
    moved, off = 0, []
    for before, now in zip(frames, frames[1:]):
        if before[2] != now[2]:
            continue
        (vx0, vy0, z0), (lx0, ly0, s0) = before[0], before[1]
        (vx1, vy1, z1), (lx1, ly1, s1) = now[0], now[1]
        if (vx0, vy0, z0) == (vx1, vy1, z1):
            continue
        moved += 1
        corner0 = ((lx0 - vx0) / z0, (ly0 - vy0) / z0)
        corner1 = ((lx1 - vx1) / z1, (ly1 - vy1) / z1)
        # At rest the corner is rounded to a pixel (a frame behind at a hand's pace is 5 px or more);
        # the transforms are written with six or seven digits.
        if max(abs(corner0[0] - corner1[0]), abs(corner0[1] - corner1[1])) * z1 > 1.01 or \
                abs(s0 * z1 / (s1 * z0) - 1) > 1e-4:
            off.append((before, now))
    assert moved > 20, frames
    assert not off, "%d of %d moved frames the layer did not follow: %s" % (len(off), moved, off[:3])
