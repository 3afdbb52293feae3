"""Acting on a 2,000-card map in the real window, with real X input at a hand's pace: a drag of the whole
selection stores every card moved by the drag over the zoom, and a delete of everything comes back whole
with one undo; each is one undo step. The cases run in order on one app start."""
import json
import math
import time

from x_pointer import XPointer, xdotool

CARDS, COLUMNS = 2000, 50
# A point on a card of the default look (160 x 41 on the page), from its corner: halfway down, a quarter
# across, clear of the handles at the middle of each side, whose reach at zoom 0.1 is a pixel or two.
MIDDLE = (40, 20)
TRANSFORM = ("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/"
             ".exec(document.querySelector('.react-flow__viewport').style.transform);"
             "const r = document.querySelector('.react-flow__pane').getBoundingClientRect();"
             "return m ? [Number(m[1]), Number(m[2]), Number(m[3]), r.left, r.top] : null;")
# Cards on the page and on the drawn layers that show.
DRAWN = ("return [...document.querySelectorAll('canvas.compact-layer[data-cards]')].filter((c) => c.style.display !== 'none')"
         ".reduce((n, c) => n + (Number(c.dataset.cards) || 0), 0) + document.querySelectorAll('.node-card').length;")


def api(driven, method, path, body=None):
    status, answer = driven.api.request(method, path, None if body is None else json.dumps(body))
    assert 200 <= status < 300, (method, path, status, answer[:300])
    return json.loads(answer) if answer else None


def stored(driven):
    """The graph as GET /api/graph answers it: nodes, edges and regions by id."""
    graph = api(driven, "GET", "/api/graph")
    return {kind: {item["id"]: item for item in graph[kind]} for kind in ("nodes", "edges", "regions")}


def without_value_ids(edges):
    return {i: {**e, "paramValues": [{k: v for k, v in p.items() if k != "id"} for p in e["paramValues"]]}
            for i, e in edges.items()}


def make_map(driven):
    """2,000 cards on a grid, each with a value of every node parameter, joined to their right and lower
    neighbours by edges with a value of every edge parameter."""
    settings = api(driven, "GET", "/api/settings")
    node_defs = [d["id"] for d in settings["paramDefs"]]
    edge_defs = [d["id"] for d in settings["edgeParamDefs"]]
    body = [{"title": "Card %d" % i, "x": (i % COLUMNS) * 260, "y": i // COLUMNS * 140,
             "paramValues": [{"paramDefId": d, "value": str(i % 5 + 1), "isEnabled": True, "showOnCard": False}
                             for d in node_defs]} for i in range(CARDS)]
    ids = [n["id"] for n in api(driven, "POST", "/api/nodes/batch", body)]
    pairs = [(i, i + 1) for i in range(CARDS) if (i + 1) % COLUMNS] + [(i, i + COLUMNS) for i in range(CARDS - COLUMNS)]
    edges = [{"sourceId": ids[a], "targetId": ids[b],
              "paramValues": [{"paramDefId": d, "value": "1", "isEnabled": True} for d in edge_defs]}
             for a, b in pairs]
    for first in range(0, len(edges), 2000):
        api(driven, "POST", "/api/edges/batch", edges[first:first + 2000])


def select_all(driven):
    """Ctrl+A, waited for until the side panel speaks of the whole selection."""
    xdotool("key", "ctrl+a")
    said = "return document.querySelector('.detail-panel')?.textContent.toLowerCase().includes(arguments[0]) ?? false;"
    assert driven.wait_js(said, True, 30, "%d nodes" % CARDS) is True


def shown_on_screen(driven, want, timeout=120):
    """Waits until the map draws at least (want > 0) or no (want == 0) cards."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        drawn = driven.js(DRAWN)
        if (drawn > 0) if want else (drawn == 0):
            return True
        time.sleep(0.2)
    return False


def wait_stored(driven, check, timeout=120):
    deadline = time.time() + timeout
    while time.time() < deadline:
        graph = stored(driven)
        if check(graph):
            return graph
        time.sleep(0.2)
    raise AssertionError("the stored graph never got there")


def undo_steps(driven):
    """The undo count the status bar shows (0 when it shows none)."""
    text = driven.js("return document.querySelector('.status-bar__undo')?.textContent ?? '';")
    digits = "".join(c for c in text if c.isdigit())
    return int(digits) if digits else 0


def test_a_drag_of_everything_moves_every_stored_card_by_the_drag_over_the_zoom(driven):
    driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 30)
    page = driven.driver.current_url
    driven.driver.get("about:blank")
    make_map(driven)
    driven.driver.get(page)
    assert shown_on_screen(driven, True)
    time.sleep(2)
    before = stored(driven)
    pointer = XPointer(driven)
    tx, ty, zoom, left, top = driven.js(TRANSFORM)
    card = before["nodes"][next(i for i, n in before["nodes"].items() if n["title"] == "Card 1025")]
    x, y = left + tx + (card["x"] + MIDDLE[0]) * zoom, top + ty + (card["y"] + MIDDLE[1]) * zoom
    steps_before = undo_steps(driven)
    select_all(driven)
    pointer.drag(x, y, 240, 120, steps=30)
    dx, dy = 240 / zoom, 120 / zoom
    after = wait_stored(driven, lambda g: abs(g["nodes"][card["id"]]["x"] - card["x"] - dx) < 2)
    for node_id, node in before["nodes"].items():
        moved = after["nodes"][node_id]
        assert abs(moved["x"] - node["x"] - dx) < 1 and abs(moved["y"] - node["y"] - dy) < 1, node["title"]
    assert undo_steps(driven) == steps_before + 1

    # One undo puts every card back.
    xdotool("key", "ctrl+z")
    back = wait_stored(driven, lambda g: g["nodes"][card["id"]]["x"] == card["x"])
    assert {i: (n["x"], n["y"]) for i, n in back["nodes"].items()} == \
        {i: (n["x"], n["y"]) for i, n in before["nodes"].items()}


# A card's page element once it shows: its box and its handles' boxes on the page, as [left, top, right, bottom].
LIVE_BOXES = """
const n = [...document.querySelectorAll('.react-flow__node')]
  .find((n) => n.querySelector('.node-card__title')?.textContent === arguments[0]);
if (!n || getComputedStyle(n).visibility !== 'visible') return null;
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
return [box(n), ...[...n.querySelectorAll('.node-handle')].map(box)];
"""


def body_points(card, handles):
    """Whole pixels of a card's body at the compact level, off its handles' own boxes by a pixel (the
    engine snaps them to pixels): the one nearest the middle and the one nearest each handle."""
    left, top, right, bottom = card
    inside = [(x, y) for x in range(math.ceil(left + 0.5), math.floor(right - 0.5) + 1)
              for y in range(math.ceil(top + 0.5), math.floor(bottom - 0.5) + 1)
              if not any(h[0] - 1 <= x <= h[2] + 1 and h[1] - 1 <= y <= h[3] + 1 for h in handles)]
    near = lambda cx, cy: min(inside, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)  # noqa: E731
    return {"middle": near((left + right) / 2, (top + bottom) / 2),
            **{"beside handle %d" % i: near((h[0] + h[2]) / 2, (h[1] + h[3]) / 2) for i, h in enumerate(handles)}}


def test_at_fit_all_a_press_anywhere_on_a_card_body_drags_the_selection_and_connects_nothing(driven):
    pointer = XPointer(driven)
    x, y = card_on_screen(driven)("Card 1025")
    pointer.move(x, y)
    card_box, *handles = driven.wait_js(LIVE_BOXES, lambda b: b is not None, 10, "Card 1025")
    assert len(handles) == 4
    zoom = driven.js(TRANSFORM)[2]
    for name, point in body_points(card_box, handles).items():
        before = stored(driven)
        card = next(n for n in before["nodes"].values() if n["title"] == "Card 1025")
        select_all(driven)
        pointer.drag(*point, 120, 60, steps=15)
        after = wait_stored(driven, lambda g: g["nodes"][card["id"]]["x"] != card["x"] or len(g["edges"]) != len(before["edges"]), 10)
        assert len(after["edges"]) == len(before["edges"]), name
        assert abs(after["nodes"][card["id"]]["x"] - card["x"] - 120 / zoom) < 1, name
        xdotool("key", "ctrl+z")
        wait_stored(driven, lambda g: g["nodes"][card["id"]]["x"] == card["x"])


# The title of the open side panel, and how many cards are selected on the page.
PANEL_TITLE = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"
SELECTED_CARDS = "return document.querySelectorAll('.react-flow__node.selected').length;"


def card_on_screen(driven):
    """The screen point of a card's body (MIDDLE), by title."""
    tx, ty, zoom, left, top = driven.js(TRANSFORM)
    nodes = {n["title"]: n for n in stored(driven)["nodes"].values()}
    return lambda title: (left + tx + (nodes[title]["x"] + MIDDLE[0]) * zoom,
                          top + ty + (nodes[title]["y"] + MIDDLE[1]) * zoom)


def test_a_plain_click_on_a_card_of_the_whole_selection_selects_that_card_alone_and_opens_its_panel(driven):
    at = card_on_screen(driven)
    pointer = XPointer(driven)
    # Gliding onto the card, so that it is a page element by the press; and pressed on arrival, on the
    # drawn card.
    for title, arrive in (("Card 1025", "glide"), ("Card 926", "at once")):
        select_all(driven)
        x, y = at(title)
        if arrive == "glide":
            pointer.click(x, y, glide_from=(x - 60, y - 40))
        else:
            xdotool("mousemove", *pointer.screen(x, y), "click", "1")
        assert driven.wait_js(PANEL_TITLE, title, 10) == title, arrive
        assert driven.wait_js(SELECTED_CARDS, 1, 10) == 1, arrive
        xdotool("key", "Escape")
        assert driven.wait_js(PANEL_TITLE, None, 10) is None


def test_a_click_on_the_empty_canvas_clears_the_whole_selection(driven):
    tx, ty, zoom, left, top = driven.js(TRANSFORM)
    select_all(driven)
    # Above the first row, on the empty canvas.
    XPointer(driven).click(left + tx + 3000 * zoom, top + ty - 60 * zoom)
    assert driven.wait_js(PANEL_TITLE, None, 10) is None


def test_a_click_pressed_the_moment_the_pointer_lands_on_a_drawn_card_opens_its_panel(driven):
    # Before the card can join the page as an element: the press reaches the canvas behind it.
    at = card_on_screen(driven)
    pointer = XPointer(driven)
    for title in ("Card 1128", "Card 877"):
        x, y = at(title)
        xdotool("mousemove", *pointer.screen(x, y), "click", "1")
        assert driven.wait_js(PANEL_TITLE, title, 10) == title
        xdotool("key", "Escape")
        assert driven.wait_js(PANEL_TITLE, None, 10) is None


def test_deleting_everything_and_one_undo_bring_back_every_record(driven):
    # A region around the first rows: its cards are inside it again after the undo.
    api(driven, "POST", "/api/regions", {"title": "Top", "x": -40, "y": -60, "width": 13100, "height": 600})
    wait_js_count = "return document.querySelectorAll('.react-flow__node-region').length;"
    assert driven.wait_js(wait_js_count, 1, 20) == 1
    before = stored(driven)
    steps_before = undo_steps(driven)
    select_all(driven)
    xdotool("key", "Delete")
    wait_stored(driven, lambda g: not g["nodes"] and not g["edges"] and not g["regions"])
    assert shown_on_screen(driven, False)
    xdotool("key", "ctrl+z")
    after = wait_stored(driven, lambda g: len(g["nodes"]) == CARDS and len(g["edges"]) == len(before["edges"])
                        and len(g["regions"]) == len(before["regions"]))
    assert shown_on_screen(driven, True)
    # Every node and edge with its parameter values, and the region with the cards it holds.
    assert after["nodes"] == before["nodes"]
    # A restored edge's values are written under new ids.
    assert without_value_ids(after["edges"]) == without_value_ids(before["edges"])
    assert after["regions"] == before["regions"]
    assert undo_steps(driven) == steps_before
