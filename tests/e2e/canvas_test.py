"""The canvas in the real window: the empty hint, cards made through the bridge and their
counts, dragging, selecting and connecting. The cases run in order on one app start."""
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support

TITLES = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"
SHOCK, PRICES = 'Supply "shock"', "Prices rise"
IDS = {}


def graph(driven):
    """The stored graph, read through the bridge."""
    nodes, edges = driven.call("get_all_nodes"), driven.call("get_all_edges")
    assert nodes["ok"] and edges["ok"]
    return {"nodes": nodes["value"], "edges": edges["value"]}


def positions(driven):
    return {n["id"]: (n["x"], n["y"]) for n in graph(driven)["nodes"]}


def card(driven, title):
    return driven.js("return [...document.querySelectorAll('.react-flow__node')]"
                     ".find((n) => n.querySelector('.node-card__title')?.textContent === arguments[0]) ?? null;", title)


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
    assert driven.wait_js(TITLES, lambda v: len(v) == 2, 20)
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
    ActionChains(driven.driver).key_down(Keys.CONTROL).move_to_element(card(driven, PRICES)).pause(0.3).click() \
        .key_up(Keys.CONTROL).pause(0.3).perform()
    assert driven.wait_js(selected, 2) == 2
    ActionChains(driven.driver).move_to_element(card(driven, SHOCK)).pause(0.5).click().pause(0.3).perform()
    assert driven.wait_js(selected, 1) == 1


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
