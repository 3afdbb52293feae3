"""Edges in the real window: selecting, the pointer beside an edge, waypoints in the "waypoints"
and "orthogonal" modes, the quick note, reconnecting and deleting by an end, and the weight
legend. The cases run in order on one app start."""
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from canvas_support import ZOOM, card, graph, pane, reload_page

IDS = {}
EDGE = {}
# A point of an edge's drawn line at a fraction of its length, in window coordinates.
LINE_POINT = """
const line = document.querySelector(`.react-flow__edge[data-id="${arguments[0]}"] .edge-line`);
const p = line.getPointAtLength(line.getTotalLength() * arguments[1]);
const m = line.getScreenCTM();
return {x: p.x * m.a + m.e, y: p.y * m.d + m.f};
"""
# An edge's label box: the drawn one and the page element, each as [left, top, width, height] or null.
LABEL_BOX = """
const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
return {drawn: box(document.querySelector(`.react-flow__edge[data-id="${arguments[0]}"] .edge-label-box`)),
        element: box(document.querySelector(`.edge-label[data-edge-id="${arguments[0]}"]`))};
"""
STROKE = "return document.querySelector(`.react-flow__edge[data-id=\"${arguments[0]}\"] .edge-line`)?.getAttribute('stroke');"


def stored_edge(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    return {e["id"]: e for e in json.loads(body)["edges"]}.get(EDGE["id"])


def at(driven, point):
    """An action chain with the pointer on a window point."""
    p = driven.js("const r = arguments[0].getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2};",
                  pane(driven))
    return ActionChains(driven.driver).move_to_element_with_offset(
        pane(driven), int(point["x"] - p["x"]), int(point["y"] - p["y"]))


def centre(driven, element):
    return driven.js("const r = arguments[0].getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2};",
                     element)


def drag(driven, element, dx, dy):
    ActionChains(driven.driver).move_to_element(element).click_and_hold().pause(0.1).move_by_offset(dx // 2, dy // 2) \
        .pause(0.1).move_by_offset(dx - dx // 2, dy - dy // 2).pause(0.1).release().perform()


def line_point(driven, fraction):
    """A point of the edge's line on the screen, once the line is drawn."""
    point = driven.wait_js(LINE_POINT, lambda v: v is not None, 10, EDGE["id"], fraction)
    assert point is not None, "the edge is drawn"
    return point


def select_edge(driven, fraction=0.25):
    at(driven, line_point(driven, fraction)).pause(0.2).click().perform()
    assert driven.wait_js(STROKE, "#ffb000", 5, EDGE["id"]) == "#ffb000"


def set_mode(driven, mode):
    assert driven.call("set_app_setting", {"key": "edge_routing_mode", "value": mode})["ok"]
    reload_page(driven, 3)


def test_clicking_an_edge_selects_it(driven):
    for title, x, y in (("A", 0, 0), ("B", 500, 250), ("C", 0, 450)):
        reply = driven.call("create_node", {"input": {"title": title, "x": x, "y": y}})
        assert reply["ok"]
        IDS[title] = reply["value"]["id"]
    reply = driven.call("create_edge", {"input": {"sourceId": IDS["A"], "targetId": IDS["B"],
                                                  "sourceHandle": "right", "targetHandle": "left"}})
    assert reply["ok"]
    EDGE.update(reply["value"])
    set_mode(driven, "waypoints")
    assert driven.wait_js(STROKE, "#ffffff", 10, EDGE["id"]) == "#ffffff"
    # An empty label box is drawn in the edge's own drawing; selected, it is the page element that
    # takes a double-click, of the same size and place.
    drawn = driven.js(LABEL_BOX, EDGE["id"])
    assert drawn["element"] is None and drawn["drawn"] is not None
    select_edge(driven)
    shown = driven.wait_js(LABEL_BOX, lambda v: v["element"] is not None, 5, EDGE["id"])
    assert shown["drawn"] is None
    (x, y, w, h), (ex, ey, ew, eh) = drawn["drawn"], shown["element"]
    zoom = driven.js(ZOOM)
    # The drawn box's outline runs half a pixel inside its edge.
    assert abs(x + w / 2 - ex - ew / 2) < 0.5 and abs(y + h / 2 - ey - eh / 2) < 0.5
    assert abs(w + zoom - ew) < 0.5 and abs(h + zoom - eh) < 0.5, (drawn, shown, zoom)


ENDPOINTS = ("return [...document.querySelectorAll('.node-card--endpoint .node-card__title')]"
             ".map((t) => t.textContent).sort();")


def test_the_pointer_just_beside_an_unselected_edge_marks_its_end_cards(driven):
    # Off every card and edge first, which also clears the selection.
    at(driven, line_point(driven, 0.5)).move_by_offset(0, 200).click().perform()
    assert driven.wait_js(STROKE, "#ffffff", 5, EDGE["id"]) == "#ffffff"
    assert driven.js(ENDPOINTS) == []
    # Six canvas units below the line's middle: off the drawn line, inside the band that detects the pointer.
    zoom = driven.js(ZOOM)
    point = line_point(driven, 0.5)
    at(driven, {"x": point["x"], "y": point["y"] + 6 * zoom}).pause(0.3).perform()
    assert driven.wait_js(ENDPOINTS, ["A", "B"], 5) == ["A", "B"]
    at(driven, {"x": point["x"], "y": point["y"] + 200}).pause(0.3).perform()
    assert driven.wait_js(ENDPOINTS, [], 5) == []
    select_edge(driven)


def test_waypoints_are_added_by_a_click_moved_by_a_drag_and_removed_by_a_double_click(driven):
    zoom = driven.js(ZOOM)
    at(driven, line_point(driven, 0.3)).pause(0.2).click().perform()
    assert support.wait_for(lambda: stored_edge(driven)["waypoints"], 10)
    [first] = stored_edge(driven)["waypoints"]
    time.sleep(0.6)
    handle = driven.driver.find_element(By.CSS_SELECTOR, ".edge-drag-handle")
    drag(driven, handle, 40, 30)
    assert support.wait_for(lambda: stored_edge(driven)["waypoints"] != [first], 10)
    [moved] = stored_edge(driven)["waypoints"]
    assert abs(moved["x"] - first["x"] - 40 / zoom) < 2 and abs(moved["y"] - first["y"] - 30 / zoom) < 2
    handle = driven.driver.find_element(By.CSS_SELECTOR, ".edge-drag-handle")
    ActionChains(driven.driver).move_to_element(handle).pause(0.2).double_click().perform()
    assert support.wait_for(lambda: stored_edge(driven)["waypoints"] is None, 10)
    assert driven.js("return document.querySelectorAll('.edge-drag-handle').length;") == 0


def test_the_orthogonal_bend_handle_moves_only_sideways(driven):
    set_mode(driven, "orthogonal")
    select_edge(driven, 0.1)
    handle = driven.driver.find_element(By.CSS_SELECTOR, ".edge-drag-handle")
    assert handle.value_of_css_property("cursor") == "ew-resize"
    before = centre(driven, handle)
    drag(driven, handle, 60, 45)
    assert support.wait_for(lambda: stored_edge(driven)["waypoints"], 10)
    [point] = stored_edge(driven)["waypoints"]
    ends = driven.js("return [...document.querySelectorAll('.react-flow__edgeupdater')].map((c) =>"
                     " [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]);")
    # The middle of the two ends' y: the end markers sit on the ends, shifted sideways only.
    assert abs(point["y"] - (ends[0][1] + ends[1][1]) / 2) < 0.01
    after = centre(driven, driven.driver.find_element(By.CSS_SELECTOR, ".edge-drag-handle"))
    assert abs(after["y"] - before["y"]) < 1 and abs(after["x"] - before["x"] - 60) < 3


def test_a_quick_note_is_typed_on_the_label_box(driven):
    label = driven.driver.find_element(By.CSS_SELECTOR, f'.edge-label[data-edge-id="{EDGE["id"]}"]')
    ActionChains(driven.driver).move_to_element(label).pause(0.2).double_click().perform()
    box = driven.driver.find_element(By.CSS_SELECTOR, ".edge-label-input")
    box.send_keys("  lag  ", Keys.ENTER)
    assert support.wait_for(lambda: stored_edge(driven)["label"] == "lag", 10)
    assert driven.wait_js("return document.querySelector('.edge-quick-note')?.textContent;", "lag") == "lag"
    label = driven.driver.find_element(By.CSS_SELECTOR, f'.edge-label[data-edge-id="{EDGE["id"]}"]')
    ActionChains(driven.driver).move_to_element(label).pause(0.2).double_click().perform()
    box = driven.driver.find_element(By.CSS_SELECTOR, ".edge-label-input")
    box.send_keys(Keys.END, " more", Keys.ESCAPE)
    time.sleep(1)
    assert stored_edge(driven)["label"] == "lag"
    assert not driven.driver.find_elements(By.CSS_SELECTOR, ".edge-label-input")


def test_dragging_the_target_end_onto_another_card_reconnects_it(driven):
    end = driven.driver.find_element(By.CSS_SELECTOR,
                                     f'.react-flow__edge[data-id="{EDGE["id"]}"] .react-flow__edgeupdater-target')
    c = card(driven, "C")
    ActionChains(driven.driver).move_to_element(c).pause(0.3).perform()
    dst = c.find_element(By.CSS_SELECTOR, ".react-flow__handle-left")
    ActionChains(driven.driver).move_to_element(end).click_and_hold().pause(0.1).move_by_offset(-20, 20).pause(0.1) \
        .move_to_element(dst).pause(0.3).release().perform()
    assert support.wait_for(lambda: stored_edge(driven)["targetId"] == IDS["C"], 10)
    assert stored_edge(driven)["targetHandle"] == "left"


def test_dropping_an_end_on_empty_canvas_deletes_the_edge(driven):
    end = driven.driver.find_element(By.CSS_SELECTOR,
                                     f'.react-flow__edge[data-id="{EDGE["id"]}"] .react-flow__edgeupdater-target')
    ActionChains(driven.driver).move_to_element(end).click_and_hold().pause(0.1).move_by_offset(150, -60).pause(0.1) \
        .move_by_offset(150, -60).pause(0.3).release().perform()
    assert support.wait_for(lambda: stored_edge(driven) is None, 10)


def test_the_weight_legend_shows_the_strength_of_dragged_edges(driven):
    for src_side, dst_side in (("right", "left"), ("bottom", "top")):
        ActionChains(driven.driver).move_to_element(card(driven, "A")).pause(0.3).perform()
        src = card(driven, "A").find_element(By.CSS_SELECTOR, ".react-flow__handle-" + src_side)
        dst = card(driven, "B").find_element(By.CSS_SELECTOR, ".react-flow__handle-" + dst_side)
        ActionChains(driven.driver).move_to_element(src).click_and_hold().pause(0.1).move_by_offset(20, 5).pause(0.1) \
            .move_to_element(dst).pause(0.2).release().perform()
    assert support.wait_for(lambda: len(graph(driven)["edges"]) == 2, 10)
    legend = "return [...document.querySelectorAll('.edge-weight-legend > *')].map((e) => e.textContent);"
    assert driven.wait_js(legend, ["Strength", "1–3", "4–7", "8–10", "= 5"], 10) == ["Strength", "1–3", "4–7", "8–10", "= 5"]
    box = driven.js("const l = document.querySelector('.edge-weight-legend').getBoundingClientRect();"
                    "const c = document.querySelector('.graph-canvas').getBoundingClientRect();"
                    "return [c.right - l.right, l.top - c.top];")
    assert box == [8, 8]
    driven.driver.save_screenshot(os.path.join(driven.root, "legend.png"))
