"""The canvas in the real window: the empty hint, cards made through the bridge and their
counts, dragging, selecting and connecting, the card toggles, zoom limits and the level of
detail, and the view's scroll request. The cases run in order on one app start."""
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from x_pointer import MIDDLE, XPointer, xdotool
from canvas_support import (SELECTED, TITLES, ZOOM, card, close_panel, drag_card, graph, marquee, nodes_by_title,
                            positions, reload_page, wheel)

SHOCK, PRICES = 'Supply "shock"', "Prices rise"
IDS = {}
FIVE = ["Five %d" % i for i in range(1, 6)]


def test_a_fresh_project_shows_the_hint(driven):
    text = driven.wait_js("return document.querySelector('.canvas-empty')?.textContent ?? null;", lambda v: bool(v), 20)
    assert text == "Double-click the canvas or press N to add a node · right-click for more"


def test_cards_show_labels_and_connection_counts(driven):
    for title, x in ((SHOCK, 0), (PRICES, 400)):
        reply = driven.call("create_node", {"input": {"title": title, "x": x, "y": 0}})
        assert reply["ok"]
        IDS[title] = reply["value"]["id"]
    for s, t in ((SHOCK, PRICES), (PRICES, SHOCK)):
        assert driven.call("create_edge", {"input": {"sourceId": IDS[s], "targetId": IDS[t]}})["ok"]
    driven.driver.refresh()
    titles = driven.wait_js(TITLES, lambda v: len(v) == 2, 20)
    assert sorted(titles) == [PRICES, SHOCK]
    counts = driven.js("return [...document.querySelectorAll('.node-card__meta-item')]"
                       ".map((m) => [m.textContent, m.title]);")
    assert counts.count(["⇄ 2", "2 connections"]) == 2
    assert driven.js("return !!document.querySelector('.canvas-empty');") is False
    driven.driver.save_screenshot(os.path.join(driven.root, "cards.png"))


def test_a_dragged_card_stores_its_snapped_position(driven):
    assert driven.call("set_app_setting", {"key": "snap_to_grid", "value": "true"})["ok"]
    driven.driver.refresh()
    assert len(driven.wait_js(TITLES, lambda v: len(v) == 2, 20)) == 2
    time.sleep(0.5)
    before = positions(driven)
    ActionChains(driven.driver).move_to_element(card(driven, PRICES)).click_and_hold().pause(0.1) \
        .move_by_offset(40, 10).pause(0.1).move_by_offset(47, 31).pause(0.1).release().perform()
    assert support.wait_for(lambda: positions(driven)[IDS[PRICES]] != before[IDS[PRICES]], 10)
    x, y = positions(driven)[IDS[PRICES]]
    assert x % 24 == 0 and y % 24 == 0
    assert positions(driven)[IDS[SHOCK]] == before[IDS[SHOCK]]


def test_ctrl_click_selects_two_cards(driven):
    selected = "return document.querySelectorAll('.node-card--selected').length;"
    ActionChains(driven.driver).move_to_element(card(driven, SHOCK)).pause(0.3).click().pause(0.5).perform()
    close_panel(driven)
    ActionChains(driven.driver).key_down(Keys.CONTROL).move_to_element(card(driven, PRICES)).pause(0.3).click() \
        .key_up(Keys.CONTROL).pause(0.3).perform()
    assert driven.wait_js(selected, 2) == 2
    ActionChains(driven.driver).move_to_element(card(driven, SHOCK)).pause(0.5).click().pause(0.3).perform()
    assert driven.wait_js(selected, 1) == 1
    close_panel(driven)


def test_a_handle_drag_stores_one_edge_with_default_values(driven):
    count = len(graph(driven)["edges"])
    a, b = card(driven, SHOCK), card(driven, PRICES)
    ActionChains(driven.driver).move_to_element(a).pause(0.3).perform()
    src = a.find_element(By.CSS_SELECTOR, ".react-flow__handle-right")
    dst = b.find_element(By.CSS_SELECTOR, ".react-flow__handle-left")
    ActionChains(driven.driver).move_to_element(src).click_and_hold().pause(0.1).move_by_offset(20, 5).pause(0.1) \
        .move_to_element(dst).pause(0.2).release().perform()
    assert support.wait_for(lambda: len(graph(driven)["edges"]) == count + 1, 10)
    edge = [e for e in graph(driven)["edges"] if e["sourceHandle"] == "right"][-1]
    assert (edge["sourceId"], edge["targetId"], edge["targetHandle"]) == (IDS[SHOCK], IDS[PRICES], "left")
    assert len(edge["paramValues"]) == 8
    assert sorted(v["value"] for v in edge["paramValues"] if v["isEnabled"]) == ["5", "true"]
    assert all(v["value"] is None for v in edge["paramValues"] if not v["isEnabled"])


def test_a_drag_onto_the_same_cards_other_handle_stores_nothing(driven):
    count = len(graph(driven)["edges"])
    a = card(driven, SHOCK)
    ActionChains(driven.driver).move_to_element(a).pause(0.3).perform()
    src = a.find_element(By.CSS_SELECTOR, ".react-flow__handle-right")
    dst = a.find_element(By.CSS_SELECTOR, ".react-flow__handle-left")
    ActionChains(driven.driver).move_to_element(src).click_and_hold().pause(0.1).move_by_offset(10, 30).pause(0.1) \
        .move_to_element(dst).pause(0.2).release().perform()
    time.sleep(1.5)
    assert len(graph(driven)["edges"]) == count


def test_pin_and_expand_toggles_store_and_a_pinned_card_stays_put(driven):
    close_panel(driven)
    prices = card(driven, PRICES)
    ActionChains(driven.driver).move_to_element(prices).pause(0.3).perform()
    prices.find_element(By.CSS_SELECTOR, ".node-card__pin-toggle").click()
    assert support.wait_for(lambda: nodes_by_title(driven)[PRICES]["isPinned"], 10)
    close_panel(driven)
    assert "node-card--pinned" in card(driven, PRICES).find_element(By.CSS_SELECTOR, ".node-card").get_attribute("class")
    before = positions(driven)[IDS[PRICES]]
    drag_card(driven, PRICES, 90, 60)
    time.sleep(1.5)
    assert positions(driven)[IDS[PRICES]] == before
    card(driven, PRICES).find_element(By.CSS_SELECTOR, ".node-card__pin-toggle").click()
    assert support.wait_for(lambda: not nodes_by_title(driven)[PRICES]["isPinned"], 10)
    card(driven, PRICES).find_element(By.CSS_SELECTOR, ".node-card__expand-toggle").click()
    assert support.wait_for(lambda: nodes_by_title(driven)[PRICES]["isExpandPinned"], 10)


def test_the_markdown_toggle_of_a_note_stores_its_switch(driven):
    reply = driven.call("create_node", {"input": {"title": "Memo", "x": 0, "y": 200, "kind": "note",
                                                  "description": "**bold**"}})
    assert reply["ok"] and reply["value"]["renderMarkdown"] is True
    reload_page(driven, 3)
    toggle = card(driven, "Memo").find_element(By.CSS_SELECTOR, ".node-card__md-toggle")
    assert toggle.get_attribute("title") == "Markdown styling on — click for raw text"
    toggle.click()
    assert support.wait_for(lambda: nodes_by_title(driven)["Memo"]["renderMarkdown"] is False, 10)
    assert driven.call("delete_node", {"id": reply["value"]["id"]})["ok"]


def test_five_marquee_selected_cards_are_dropped_together(driven):
    assert driven.call("set_app_setting", {"key": "snap_to_grid", "value": "false"})["ok"]
    for i, title in enumerate(FIVE):
        reply = driven.call("create_node", {"input": {"title": title, "x": i * 260, "y": 400}})
        assert reply["ok"]
        IDS[title] = reply["value"]["id"]
    assert driven.call("set_node_z_order", {"id": IDS[FIVE[4]], "zOrder": 50})["ok"]
    reload_page(driven, 7)
    marquee(driven, FIVE)
    assert sorted(driven.wait_js(SELECTED, lambda v: len(v) == 5)) == FIVE
    before = nodes_by_title(driven)
    drag_card(driven, FIVE[2], 60, 80)
    assert support.wait_for(lambda: all(nodes_by_title(driven)[t]["x"] != before[t]["x"] for t in FIVE), 10)
    time.sleep(1)
    after = nodes_by_title(driven)
    moves = {(round(after[t]["x"] - before[t]["x"], 3), round(after[t]["y"] - before[t]["y"], 3)) for t in FIVE}
    assert len(moves) == 1
    # The card already above every other keeps its order; the rest rise above the cards left behind.
    assert after[FIVE[4]]["zOrder"] == 50
    top = max(after[t]["zOrder"] for t in (SHOCK, PRICES))
    assert sorted(after[t]["zOrder"] for t in FIVE[:4]) == [top + 1, top + 2, top + 3, top + 4]


def test_a_marquee_selection_survives_a_reload_from_the_api(driven):
    driven.js("document.querySelector('.react-flow__pane').dispatchEvent(new MouseEvent('click', {bubbles: true}));")
    marquee(driven, FIVE[:3])
    assert sorted(driven.wait_js(SELECTED, lambda v: len(v) == 3)) == FIVE[:3]
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    doc = json.loads(body)
    for n in doc["nodes"]:
        if n["title"] == FIVE[4]:
            n["title"] = "Five renamed"
    assert driven.api.request("POST", "/api/import", json.dumps(doc))[0] == 204
    assert "Five renamed" in driven.wait_js(TITLES, lambda v: "Five renamed" in v, 10)
    time.sleep(0.5)
    assert sorted(driven.js(SELECTED)) == FIVE[:3]


def test_the_wheel_stops_at_the_zoom_limits_and_far_out_cards_turn_compact(driven):
    compact = "return document.querySelectorAll('.node-card--lod-compact').length;"
    layer = "const l = document.querySelector('.compact-layer'); return l && l.style.display !== 'none' ? Number(l.dataset.cards) : null;"
    assert driven.js(compact) == 0
    for _ in range(12):
        wheel(driven, 300)
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 0.1) < 1e-6, 10) - 0.1) < 1e-6
    # Far out the seven cards are painted by the drawn layer; the one under the pointer (and the selected
    # ones) are compact cards on the page.
    assert driven.wait_js(layer, 7, 5) == 7
    node = nodes_by_title(driven)[FIVE[0]]
    view = driven.js("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\)/.exec("
                     "document.querySelector('.react-flow__viewport').style.transform);"
                     "const r = document.querySelector('.react-flow').getBoundingClientRect();"
                     "return [Number(m[1]) + r.left, Number(m[2]) + r.top];")
    body = driven.js("const r = document.body.getBoundingClientRect(); return [r.width / 2, r.height / 2];")
    x, y = view[0] + (node["x"] + 30) * 0.1, view[1] + (node["y"] + 10) * 0.1
    ActionChains(driven.driver).move_to_element_with_offset(
        driven.driver.find_element(By.TAG_NAME, "body"), int(x - body[0]), int(y - body[1])).perform()
    compact_titles = "return [...document.querySelectorAll('.node-card--lod-compact .node-card__title')].map((t) => t.textContent);"
    assert FIVE[0] in driven.wait_js(compact_titles, lambda v: FIVE[0] in v, 5)
    assert driven.js("return document.querySelectorAll('.node-card__pin-toggle').length;") == 0
    for _ in range(16):
        wheel(driven, -300)
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 2) < 1e-6, 10) - 2) < 1e-6
    assert driven.js(compact) == 0
    assert driven.wait_js(layer, None, 5) is None


def test_zoomed_out_cards_leave_out_their_sub_pixel_shadow(driven):
    shadow = ("return getComputedStyle(document.querySelector("
              "'.react-flow__node .node-card:not(.node-card--selected)')).boxShadow;")
    # From zoom 2, the wheel's factor being 2 to the power of -deltaY / 500.
    wheel(driven, 1000)
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 0.5) < 1e-3, 10) - 0.5) < 1e-3
    assert driven.js(shadow) == "none"
    wheel(driven, -500)
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 1) < 1e-3, 10) - 1) < 1e-3
    assert "0px 1px 2px" in driven.wait_js(shadow, lambda s: "0px 1px 2px" in s, 2)
    # While a hand pans the view (the middle button) the shadows are left out too, and back once it is still.
    left, top = driven.js("const r = document.querySelector('.react-flow__pane').getBoundingClientRect();"
                          " return [r.left + 30, r.top + 30];")
    assert driven.js("return document.elementFromPoint(arguments[0], arguments[1]).classList.contains('react-flow__pane');",
                     left, top)
    pointer = XPointer(driven)
    seen = []
    xdotool("mousemove", *pointer.screen(left, top), "mousedown", MIDDLE)
    for i in range(6):
        pointer.glide(left + 12 * i, top, left + 12 * (i + 1), top, 3)
        seen.append(driven.js(shadow))
    xdotool("mouseup", MIDDLE)
    assert seen == ["none"] * 6
    assert "0px 1px 2px" in driven.wait_js(shadow, lambda s: "0px 1px 2px" in s, 2)


def test_choosing_a_node_in_the_side_bar_centres_it_at_zoom_1_1(driven):
    item = driven.js("return [...document.querySelectorAll('.node-list-item')].find((b) =>"
                     " b.querySelector('.node-list-item__title')?.textContent === arguments[0]) ?? null;", FIVE[0])
    driven.js("arguments[0].scrollIntoView();", item)
    item.click()
    assert abs(driven.wait_js(ZOOM, lambda z: abs((z or 0) - 1.1) < 1e-6, 10) - 1.1) < 1e-6
    time.sleep(0.3)
    view = driven.js("const t = document.querySelector('.react-flow__viewport').style.transform;"
                     "const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\)/.exec(t);"
                     "const r = document.querySelector('.react-flow').getBoundingClientRect();"
                     "return [Number(m[1]), Number(m[2]), r.width, r.height];")
    node = nodes_by_title(driven)[FIVE[0]]
    assert abs((view[2] / 2 - view[0]) / 1.1 - node["x"]) < 1
    assert abs((view[3] / 2 - view[1]) / 1.1 - node["y"]) < 1
