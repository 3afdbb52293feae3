"""Item actions from the workspace's menus in the real window: auto layout, a new note, wrapping
cards in a region, deleting joined cards and a note card's Markdown switch, with the stored state
read back through the local API. The cases run in order on one app start."""
import copy
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph.tessarin")
CARDS = "return document.querySelectorAll('.node-card').length;"
TRANSFORM = ("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/"
             ".exec(document.querySelector('.react-flow__viewport').style.transform);"
             "return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;")


def load(driven, nodes, edges=()):
    """Replaces the graph with the given nodes (id, title, x, y, kind) and edges (id, source, target)."""
    with open(FIXTURE) as f:
        graph = json.load(f)
    n, e = graph["nodes"][1], graph["edges"][0]

    def node(node_id, title, x, y, kind="standard"):
        out = copy.deepcopy(n)
        out.update(id=node_id, title=title, x=x, y=y, description=None, eventDate=None, color=None, links=[],
                   media=[], paramValues=[], tags=[], externalId=None, dataSource=None, kind=kind, width=None,
                   height=None, isPinned=False, zOrder=0)
        return out

    def edge(edge_id, source, target):
        out = copy.deepcopy(e)
        out.update(id=edge_id, sourceId=source, targetId=target, sourceHandle=None, targetHandle=None,
                   paramValues=[], waypoints=None, label=None, externalId=None)
        return out

    graph.update(nodes=[node(*a) for a in nodes], regions=[], edges=[edge(*a) for a in edges])
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    driven.driver.refresh()
    driven.wait_js(CARDS, len(nodes), 20)


def stored(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    return json.loads(body)


def places(driven):
    return {n["id"]: (round(n["x"], 6), round(n["y"], 6)) for n in stored(driven)["nodes"]}


def card(driven, node_id):
    return driven.driver.find_element(By.CSS_SELECTOR, '.react-flow__node[data-id="%s"]' % node_id)


def rect(driven, element):
    return driven.js("const r = arguments[0].getBoundingClientRect();"
                     "return {x: r.left, y: r.top, w: r.width, h: r.height};", element)


def pane(driven):
    return driven.driver.find_element(By.CSS_SELECTOR, ".react-flow__pane")


def menu(driven, title, item):
    support.menu_item(driven.driver, title, item).click()


def select_two(driven, first, second):
    ActionChains(driven.driver).move_to_element(card(driven, first)).pause(0.3).click().pause(0.3) \
        .key_down(Keys.CONTROL).move_to_element(card(driven, second)).pause(0.3).click().key_up(Keys.CONTROL) \
        .pause(0.3).perform()
    assert driven.wait_js("return document.querySelectorAll('.node-card--selected').length;", 2) == 2


def inside(outer, inner):
    return (inner["x"] >= outer["x"] - 1 and inner["y"] >= outer["y"] - 1
            and inner["x"] + inner["w"] <= outer["x"] + outer["w"] + 1
            and inner["y"] + inner["h"] <= outer["y"] + outer["h"] + 1)


def test_auto_layout_in_both_directions_stores_the_ranks_and_fits_the_view(driven):
    load(driven, [("a", "Alpha", 2000, 1500), ("b", "Beta", -900, 40), ("c", "Gamma", 700, -800)],
         [("ab", "a", "b"), ("bc", "b", "c")])
    menu(driven, "Edit", "Auto Layout ↕")
    want = {"a": (0, 0), "b": (0, 180), "c": (0, 360)}
    assert support.wait_for(lambda: places(driven) == want, 10), places(driven)
    view = rect(driven, pane(driven))
    assert support.wait_for(lambda: all(inside(view, rect(driven, card(driven, i))) for i in "abc"), 5)
    menu(driven, "Edit", "Auto Layout ↔")
    want = {"a": (0, 0), "b": (300, 0), "c": (600, 0)}
    assert support.wait_for(lambda: places(driven) == want, 10), places(driven)


def settled(driven):
    """Waits until the view's transform stays put (a fit animates for 400 ms)."""
    last = [None]

    def still():
        # Between frames of an animation the transform may not read as one; that is not still.
        now = driven.js(TRANSFORM)
        same, last[0] = now is not None and now == last[0], now
        time.sleep(0.3)
        return same

    assert support.wait_for(still, 10)


def test_add_note_stores_a_note_centred_in_view(driven):
    settled(driven)
    before = {n["id"] for n in stored(driven)["nodes"]}
    # The canvas point under the view's centre when the entry is chosen (the view then scrolls to the note).
    tx, ty, scale = driven.js(TRANSFORM)
    view = rect(driven, pane(driven))
    centre = ((view["w"] / 2 - tx) / scale, (view["h"] / 2 - ty) / scale)
    menu(driven, "Graph Objects", "Add Note")
    assert support.wait_for(lambda: len(stored(driven)["nodes"]) == len(before) + 1, 10)
    note = [n for n in stored(driven)["nodes"] if n["id"] not in before][0]
    assert note["kind"] == "note" and note["title"] == ""
    assert abs(note["x"] + 100 - centre[0]) < 2 and abs(note["y"] + 40 - centre[1]) < 2


def test_the_markdown_switch_of_a_note_card_stores_it_off(driven):
    load(driven, [("n", "Note", 0, 0, "note")])
    switch = card(driven, "n").find_element(By.CSS_SELECTOR, ".node-card__md-toggle")
    switch.click()
    assert support.wait_for(lambda: stored(driven)["nodes"][0]["renderMarkdown"] is False, 10)


def test_wrap_selection_in_region_stores_the_frame(driven):
    load(driven, [("a", "Alpha", 0, 0), ("b", "Beta", 300, 100)])
    select_two(driven, "a", "b")
    menu(driven, "Graph Objects", "Wrap Selection in Region")
    assert support.wait_for(lambda: len(stored(driven)["regions"]) == 1, 10)
    region = stored(driven)["regions"][0]
    assert (region["x"], region["y"], region["width"], region["height"]) == (-24, -52, 548, 256)
    assert region["title"] == ""


def test_delete_selected_removes_two_joined_cards_and_their_edge(driven):
    load(driven, [("a", "Alpha", 0, 0), ("b", "Beta", 300, 0), ("c", "Gamma", 600, 0)],
         [("ab", "a", "b"), ("bc", "b", "c")])
    select_two(driven, "a", "b")
    menu(driven, "Edit", "Delete Selected")
    assert support.wait_for(lambda: [n["id"] for n in stored(driven)["nodes"]] == ["c"], 10)
    assert stored(driven)["edges"] == []
    driven.driver.save_screenshot(os.path.join(driven.root, "actions-deleted.png"))
