"""Helpers of the canvas window tests: the stored graph through the bridge, cards and the pane
on screen, pointer drags, the wheel and the view's zoom."""
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By

TITLES = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"
SELECTED = "return [...document.querySelectorAll('.node-card--selected .node-card__title')].map((t) => t.textContent);"
ZOOM = ("const m = /scale\\(([0-9.e-]+)\\)/.exec(document.querySelector('.react-flow__viewport').style.transform);"
        "return m ? Number(m[1]) : null;")


def graph(driven):
    """The stored graph, read through the bridge."""
    nodes, edges = driven.call("get_all_nodes"), driven.call("get_all_edges")
    assert nodes["ok"] and edges["ok"]
    return {"nodes": nodes["value"], "edges": edges["value"]}


def positions(driven):
    return {n["id"]: (n["x"], n["y"]) for n in graph(driven)["nodes"]}


def nodes_by_title(driven):
    return {n["title"]: n for n in graph(driven)["nodes"]}


def rect(driven, element):
    return driven.js("const r = arguments[0].getBoundingClientRect();"
                     "return {x: r.left, y: r.top, w: r.width, h: r.height};", element)


def pane(driven):
    return driven.driver.find_element(By.CSS_SELECTOR, ".react-flow__pane")


def marquee(driven, titles, pad=12):
    """A left drag on the empty canvas around the named cards."""
    boxes = [rect(driven, card(driven, t)) for t in titles]
    p = rect(driven, pane(driven))
    left, top = min(b["x"] for b in boxes) - pad, min(b["y"] for b in boxes) - pad
    right, bottom = max(b["x"] + b["w"] for b in boxes) + pad, max(b["y"] + b["h"] for b in boxes) + pad
    cx, cy = p["x"] + p["w"] / 2, p["y"] + p["h"] / 2
    ActionChains(driven.driver).move_to_element_with_offset(pane(driven), int(left - cx), int(top - cy)) \
        .click_and_hold().pause(0.1).move_by_offset(int((right - left) / 2), int((bottom - top) / 2)).pause(0.1) \
        .move_by_offset(int((right - left) / 2), int((bottom - top) / 2)).pause(0.2).release().perform()


def drag_card(driven, title, dx, dy):
    ActionChains(driven.driver).move_to_element(card(driven, title)).click_and_hold().pause(0.1) \
        .move_by_offset(dx // 2, dy // 2).pause(0.1).move_by_offset(dx - dx // 2, dy - dy // 2).pause(0.1) \
        .release().perform()


def wheel(driven, dy):
    """One wheel turn of dy over the canvas. WebKitWebDriver delivers each wheel action's delta
    minus the previous action's, so the deltas asked for are kept as a running sum."""
    total = getattr(driven, "wheel_total", 0) + dy
    driven.wheel_total = total
    ActionChains(driven.driver).scroll_from_origin(ScrollOrigin.from_element(pane(driven), 0, -150), 0, total).perform()


def reload_page(driven, count):
    driven.driver.refresh()
    assert len(driven.wait_js(TITLES, lambda v: len(v) == count, 20)) == count
    time.sleep(0.5)


def card(driven, title):
    return driven.js("return [...document.querySelectorAll('.react-flow__node')]"
                     ".find((n) => n.querySelector('.node-card__title')?.textContent === arguments[0]) ?? null;", title)


def keys(driven, *typed):
    """Keys sent one after another to whatever holds the focus."""
    chain = ActionChains(driven.driver)
    for k in typed:
        chain.send_keys(k).pause(0.2)
    chain.perform()


def close_panel(driven):
    """Closes the node panel a card click opens, so the cards it covers can be reached again."""
    driven.js("document.querySelector('.detail-panel__header [aria-label=Close]')?.click();")
    driven.wait_js("return !!document.querySelector('.detail-panel__header');", False)
