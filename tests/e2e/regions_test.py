"""Regions in the real window: their looks, locking, carrying, minimising and resizing, with the
stored state read back through the local API. The cases run in order on one app start."""
import copy
import json
import os

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from canvas_support import close_panel

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph.tessarin")
TITLES = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"
EDGE_IDS = "return [...document.querySelectorAll('.react-flow__edge')].map((e) => e.dataset.id).sort();"


def base_graph():
    with open(FIXTURE) as f:
        return json.load(f)


def make_node(template, node_id, title, x, y):
    node = copy.deepcopy(template)
    node.update(id=node_id, title=title, x=x, y=y, description=None, eventDate=None, color=None, links=[], media=[],
                paramValues=[], tags=[], externalId=None, dataSource=None, kind="standard", width=None, height=None,
                isPinned=False, zOrder=0)
    return node


def make_region(template, region_id, title, x, y, w, h, color=None, locked=False, minimized=False):
    region = copy.deepcopy(template)
    region.update(id=region_id, title=title, x=x, y=y, width=w, height=h, color=color, zOrder=0, isLocked=locked,
                  isMinimized=minimized)
    return region


def make_edge(template, edge_id, source, target, waypoints=None):
    edge = copy.deepcopy(template)
    edge.update(id=edge_id, sourceId=source, targetId=target, sourceHandle="right", targetHandle="left",
                paramValues=[], waypoints=waypoints, label=None, externalId=None)
    return edge


def load(driven, nodes, regions, edges=()):
    graph = base_graph()
    n, r, e = graph["nodes"][1], graph["regions"][0], graph["edges"][0]
    graph.update(nodes=[make_node(n, *a) for a in nodes], regions=[make_region(r, *a, **k) for a, k in regions],
                 edges=[make_edge(e, *a) for a in edges])
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    driven.driver.refresh()
    driven.wait_js("return document.querySelectorAll('.region-card').length;", len(regions), 20)


def stored(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    graph = json.loads(body)
    return {x["id"]: x for x in graph["nodes"] + graph["regions"] + graph["edges"]}


def element(driven, item_id):
    return driven.driver.find_element(By.CSS_SELECTOR, '.react-flow__node[data-id="%s"]' % item_id)


def part(driven, region_id, cls):
    return element(driven, region_id).find_element(By.CSS_SELECTOR, "." + cls)


def drag(driven, handle, dx, dy):
    ActionChains(driven.driver).move_to_element(handle).pause(0.2).click_and_hold().pause(0.1) \
        .move_by_offset(dx // 2, dy // 2).pause(0.1).move_by_offset(dx - dx // 2, dy - dy // 2).pause(0.1) \
        .release().perform()


def moved(before, after, item_id):
    """How far an item moved, rounded past the float noise of the offsets."""
    return (round(after[item_id]["x"] - before[item_id]["x"], 6), round(after[item_id]["y"] - before[item_id]["y"], 6))


def test_the_expanded_minimised_and_locked_looks(driven):
    load(driven, [("a", "Inside open", 40, 60), ("m", "Inside minimised", 540, 60), ("l", "Inside locked", 1040, 60)],
         [(("open", "Expanded", 0, 0, 400, 260, "#388bfd"), {}),
          (("mini", "Minimised", 500, 0, 400, 260), {"minimized": True}),
          (("lock", "Locked", 1000, 0, 400, 260, "#3fb950"), {"locked": True})])
    titles = driven.wait_js(TITLES, lambda v: len(v) == 2, 20)
    assert sorted(titles) == ["Inside locked", "Inside open"]
    looks = driven.js("""
      return [...document.querySelectorAll('.region-card')].map((r) => [
        r.querySelector('.region-card__title').textContent,
        r.classList.contains('region-card--minimized'),
        !!r.querySelector('.region-lock-btn--active'),
        getComputedStyle(r.querySelector('.region-card__title')).textTransform,
        r.querySelector('.region-card__body')?.style.background ?? null,
        r.getBoundingClientRect().height]);""")
    by_title = {row[0]: row[1:] for row in looks}
    assert by_title["Expanded"][:3] == [False, False, "uppercase"]
    assert by_title["Expanded"][3].startswith("rgba(56, 139, 253, 0.09")
    assert by_title["Minimised"][:2] == [True, False] and by_title["Minimised"][3] is None
    assert by_title["Locked"][:2] == [False, True]
    assert by_title["Minimised"][4] < by_title["Locked"][4] / 4
    captured = driven.js("return [...document.querySelectorAll('.node-card__meta-item--captured')].map((m) => m.title);")
    assert captured == ["Captured by locked region"]
    driven.driver.save_screenshot(os.path.join(driven.root, "regions-looks.png"))


def test_the_lock_button_stores_the_lock(driven):
    load(driven, [("a", "Alpha", 40, 60), ("b", "Beta", 320, 220), ("c", "Gamma", 900, 150)],
         [(("r", "Shipping", 0, 0, 600, 400, "#3fb950"), {})], [("e-ac", "a", "c"), ("e-ab", "a", "b", [{"x": 260, "y": 100}, {"x": 300, "y": 200}])])
    button = part(driven, "r", "region-lock-btn")
    assert button.get_attribute("title") == "Lock nodes to region"
    button.click()
    assert support.wait_for(lambda: stored(driven)["r"]["isLocked"], 10)
    assert part(driven, "r", "region-lock-btn").get_attribute("title") == "Unlock nodes from region"
    assert part(driven, "r", "region-minimize-btn").get_attribute("title") == "Minimize — unlocks the region first"


def test_a_locked_region_carries_its_cards_and_an_unrelated_card_goes_back(driven):
    before = stored(driven)
    # Gamma is selected with the region; the observer sees its flash however short.
    ActionChains(driven.driver).move_to_element(element(driven, "c")).pause(0.3).click().pause(0.3).perform()
    ActionChains(driven.driver).key_down(Keys.CONTROL).move_to_element(part(driven, "r", "region-card__title")) \
        .pause(0.3).click().key_up(Keys.CONTROL).pause(0.3).perform()
    assert driven.wait_js("return document.querySelectorAll('.react-flow__node.selected').length;", 2) == 2
    driven.js("""
      window.__snapBack = false;
      const target = document.querySelector('.react-flow__node[data-id="c"]');
      new MutationObserver(() => { if (target.classList.contains('node--snap-back')) window.__snapBack = true; })
        .observe(target, {attributes: true, attributeFilter: ['class']});""")
    drag(driven, part(driven, "r", "region-card__title"), 120, 60)
    assert support.wait_for(lambda: stored(driven)["r"]["x"] != before["r"]["x"], 10)
    assert support.wait_for(lambda: moved(before, stored(driven), "b") != (0, 0), 10)
    after = stored(driven)
    delta = moved(before, after, "r")
    assert delta[0] > 0 and delta[1] > 0
    assert moved(before, after, "a") == delta and moved(before, after, "b") == delta
    assert moved(before, after, "c") == (0, 0)
    # The edge carried whole keeps its bends where they were relative to its cards.
    bends = lambda graph: [(round(p["x"], 6), round(p["y"], 6)) for p in graph["e-ab"]["waypoints"]]
    shifted = [(round(x + delta[0], 6), round(y + delta[1], 6)) for x, y in bends(before)]
    assert support.wait_for(lambda: bends(stored(driven)) == shifted, 10)
    assert driven.js("return window.__snapBack;") is True
    driven.driver.save_screenshot(os.path.join(driven.root, "regions-carried.png"))


def test_minimising_hides_the_cards_inside(driven):
    part(driven, "r", "region-minimize-btn").click()
    assert support.wait_for(lambda: stored(driven)["r"]["isMinimized"], 10)
    after = stored(driven)["r"]
    assert after["isLocked"] is False
    assert driven.wait_js(TITLES, lambda v: v == ["Gamma"], 10) == ["Gamma"]
    # Alpha to Gamma is drawn from the region; Alpha to Beta lies inside it and is gone.
    assert driven.wait_js(EDGE_IDS, lambda v: v == ["e-ac__remap"], 10) == ["e-ac__remap"]
    ends = driven.js("""
      const [from, to] = ['r', 'c'].map((id) =>
        document.querySelector(`.react-flow__node[data-id="${id}"]`).getBoundingClientRect());
      const box = document.querySelector('.react-flow__edge[data-id="e-ac__remap"] .edge-line').getBoundingClientRect();
      return [box.left - from.right, to.left - box.right];""")
    assert all(abs(gap) < 12 for gap in ends), ends
    assert part(driven, "r", "region-minimize-btn").get_attribute("title") == "Expand"
    assert part(driven, "r", "region-lock-btn").get_attribute("title") == "Lock — expands the region first"
    driven.driver.save_screenshot(os.path.join(driven.root, "regions-minimised.png"))


def test_a_minimised_region_dragged_away_shows_its_cards_at_their_old_places_when_expanded(driven):
    before = stored(driven)
    drag(driven, part(driven, "r", "region-card__title"), 0, 200)
    assert support.wait_for(lambda: stored(driven)["r"]["y"] != before["r"]["y"], 10)
    part(driven, "r", "region-minimize-btn").click()
    assert support.wait_for(lambda: not stored(driven)["r"]["isMinimized"], 10)
    titles = driven.wait_js(TITLES, lambda v: len(v) == 3, 10)
    assert sorted(titles) == ["Alpha", "Beta", "Gamma"]
    assert driven.wait_js(EDGE_IDS, lambda v: v == ["e-ab", "e-ac"], 10) == ["e-ab", "e-ac"]
    after = stored(driven)
    assert moved(before, after, "a") == (0, 0) and moved(before, after, "b") == (0, 0)


def test_the_lock_button_of_a_minimised_region_expands_it_first(driven):
    part(driven, "r", "region-minimize-btn").click()
    assert support.wait_for(lambda: stored(driven)["r"]["isMinimized"], 10)
    part(driven, "r", "region-lock-btn").click()
    assert support.wait_for(lambda: stored(driven)["r"]["isLocked"], 10)
    assert stored(driven)["r"]["isMinimized"] is False


def test_the_resize_frame_stores_the_new_size(driven):
    before = stored(driven)["r"]
    # The title's left end: edges to the cards may cross the header further right.
    title = part(driven, "r", "region-card__title")
    ActionChains(driven.driver).move_to_element_with_offset(title, 8 - title.size["width"] // 2, 0).pause(0.3) \
        .click().pause(0.3).perform()
    # The click opens the region panel; closed again, the canvas is wide enough to keep the corner off the minimap.
    close_panel(driven)
    corner = driven.wait_js("return document.querySelector("
                            "'.react-flow__node[data-id=\"r\"] .react-flow__resize-control.bottom.right');",
                            lambda v: v is not None, 10)
    drag(driven, corner, 80, 50)
    assert support.wait_for(lambda: stored(driven)["r"]["width"] != before["width"], 10)
    after = stored(driven)["r"]
    assert after["width"] > before["width"] and after["height"] > before["height"]
    assert (after["x"], after["y"]) == (before["x"], before["y"])
