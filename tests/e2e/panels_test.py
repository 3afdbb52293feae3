"""The sidebar, the bars and the connection and region panels in the real window: search and its
count line, "Next match", graph notes, the menus, a bookmark without a name, the status bar, an
edge's panel with its flip button, and a region added from the menu. The cases run in order on
one app start."""
import json
import os
import re

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from support import panel_button
from canvas_support import close_panel, pane


def node(node_id, title, x, y):
    return {
        "id": node_id, "title": title, "description": None, "eventDate": None,
        "dateAdded": "2026-01-01T00:00:00+00:00", "x": x, "y": y, "color": None, "confidence": None,
        "impactMagnitude": None, "externalId": None, "tags": [], "dataSource": None, "links": [], "media": [],
        "paramValues": [], "isPinned": False, "isExpandPinned": False, "zOrder": 0, "kind": "standard",
        "width": None, "height": None, "renderMarkdown": False, "showThumbnail": True,
    }


def region(region_id, title, x, y):
    return {"id": region_id, "title": title, "x": x, "y": y, "width": 600, "height": 260, "color": None,
            "zOrder": -1, "isLocked": False, "isMinimized": False, "createdAt": "2026-01-01T00:00:00+00:00"}


def edge(edge_id, source, target, kind):
    return {"id": edge_id, "sourceId": source, "targetId": target, "sourceHandle": "right", "targetHandle": "left",
            "paramValues": [{"id": "v-" + edge_id, "edgeId": edge_id, "paramDefId": "ed-kind", "value": kind,
                             "isEnabled": True}],
            "waypoints": None, "externalId": None, "label": None, "color": None}


def option(slug, label, color, order):
    return {"id": "eo-" + slug, "paramDefId": "ed-kind", "valueSlug": slug, "label": label, "color": color,
            "sortOrder": order}


GRAPH = {
    "version": 10,
    "exportedAt": "2026-01-01T00:00:00.000+00:00",
    "settings": {
        "presetName": "Panels",
        "paramDefs": [],
        "edgeParamDefs": [{
            "id": "ed-kind", "presetId": "p", "displayName": "Kind", "paramType": "select_color",
            "defaultValue": None, "drivesArrow": False, "drivesStyle": False, "drivesColor": True,
            "drivesWidth": False, "sortOrder": 0,
            "options": [option("causes", "Causes", "#c83030", 0), option("blocks", "Blocks", "#5588bb", 1)],
        }],
    },
    # Orchard holds Apple and Apricot, Market holds Banana; Cherry and Date lie outside both. The edge
    # from Apple to Cherry passes above Apricot, so a click on its middle meets no card.
    "nodes": [node("n-apple", "Apple", 40, 80), node("n-apricot", "Apricot", 320, 180),
              node("n-banana", "Banana", 40, 400), node("n-cherry", "Cherry", 760, 100),
              node("n-date", "Date", 760, 420)],
    "edges": [edge("e-1", "n-apple", "n-cherry", "causes"), edge("e-2", "n-banana", "n-date", "blocks")],
    "regions": [region("r-orchard", "Orchard", 0, 20), region("r-market", "Market", 0, 340)],
}
COUNT = "return document.querySelector('.sidebar__count')?.textContent ?? null;"
LISTED = "return [...document.querySelectorAll('.sidebar__list .node-list-item__title')].map((t) => t.textContent);"
HEADING = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"
OPEN_MENU = "return document.querySelector('.menubar__menu--open')?.firstChild?.textContent ?? null;"
# The line's middle on the screen, and whether the line is what a click there meets.
LINE_HIT = """
const line = document.querySelector(`.react-flow__edge[data-id="${arguments[0]}"] .edge-line`);
if (!line) return null;
const p = line.getPointAtLength(line.getTotalLength() * 0.5);
const m = line.getScreenCTM();
const x = p.x * m.a + m.e, y = p.y * m.d + m.f;
const top = document.elementFromPoint(x, y);
return {x, y, on: !!top?.closest(`.react-flow__edge[data-id="${arguments[0]}"]`),
        top: top ? top.outerHTML.slice(0, 120) : null};
"""
UUID_V4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def stored(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    return json.loads(body)


def by_css(driven, css):
    return driven.driver.find_element(By.CSS_SELECTOR, css)


def menu_title(driven, label):
    return [t for t in driven.driver.find_elements(By.CSS_SELECTOR, ".menubar__menu")
            if t.text.split("\n")[0] == label][0]


def search_field(driven):
    return by_css(driven, ".sidebar__search input")


def test_typing_a_search_narrows_the_list_and_the_count_line(driven):
    assert driven.api.request("POST", "/api/import", json.dumps(GRAPH))[0] == 204
    driven.driver.refresh()
    assert driven.wait_js(COUNT, "5 nodes · 2 regions", 20) == "5 nodes · 2 regions"
    assert search_field(driven).get_attribute("placeholder") == "Search…"
    search_field(driven).send_keys("ap")
    assert driven.wait_js(COUNT, "2 / 5 nodes · 1 / 2 regions") == "2 / 5 nodes · 1 / 2 regions"
    assert driven.js(LISTED) == ["Apple", "Apricot"]
    # An edge option's label lists both ends of its edges.
    search_field(driven).send_keys(Keys.CONTROL, "a")
    search_field(driven).send_keys("block")
    assert driven.wait_js(LISTED, lambda v: v == ["Banana", "Date"]) == ["Banana", "Date"]


def test_next_match_opens_the_second_listed_node(driven):
    search_field(driven).send_keys(Keys.CONTROL, "a")
    search_field(driven).send_keys("ap")
    driven.wait_js(LISTED, ["Apple", "Apricot"])
    by_css(driven, ".sidebar__search [aria-label='Next match']").click()
    assert driven.wait_js(HEADING, "Apricot") == "Apricot"
    by_css(driven, ".sidebar__search [aria-label='Clear search']").click()
    assert driven.wait_js(COUNT, "5 nodes · 2 regions") == "5 nodes · 2 regions"
    close_panel(driven)


def test_graph_notes_are_stored_and_mark_the_tab_dirty(driven):
    toggle = [t for t in driven.driver.find_elements(By.CSS_SELECTOR, ".sidebar__notes-toggle")][0]
    toggle.click()
    by_css(driven, ".sidebar__notes").send_keys("abc")
    assert support.wait_for(lambda: stored(driven).get("graphNotes") == "abc", 10)
    tabs = driven.call("get_tabs")
    assert tabs["ok"]
    assert support.wait_for(lambda: [t["dirty"] for t in driven.call("get_tabs")["value"] if t["isActive"]] == [True],
                            10)


def test_a_menu_opens_on_press_follows_the_pointer_and_escape_closes_it(driven):
    ActionChains(driven.driver).move_to_element(menu_title(driven, "File")).click_and_hold().release().perform()
    assert driven.wait_js(OPEN_MENU, "File") == "File"
    ActionChains(driven.driver).move_to_element(menu_title(driven, "Edit")).perform()
    assert driven.wait_js(OPEN_MENU, "Edit") == "Edit"
    by_css(driven, "body").send_keys(Keys.ESCAPE)
    assert driven.wait_js(OPEN_MENU, None) is None


def test_a_bookmark_without_a_name_is_stored_as_view_1(driven):
    by_css(driven, ".bookmark-bar__add").click()
    by_css(driven, ".bookmark-add-input").send_keys(Keys.ENTER)
    assert support.wait_for(lambda: stored(driven).get("bookmarks"), 10)
    marks = stored(driven)["bookmarks"]
    marks = json.loads(marks) if isinstance(marks, str) else marks
    assert [m["name"] for m in marks] == ["View 1"]
    assert UUID_V4.match(marks[0]["id"])


def test_the_status_bar_shows_the_counts_and_no_path(driven):
    text = driven.wait_js("return document.querySelector('.status-bar')?.textContent ?? null;",
                          lambda v: v is not None and "nodes" in v)
    assert text.startswith("Unsaved")
    assert "5 nodes·2 edges·2 regions" in text


def test_a_clicked_edge_opens_its_panel_and_flip_swaps_its_ends(driven):
    # Under load the view may still be moving when the line is measured: measure, wait until nothing covers
    # the line's middle, click, and try again if the click came too early.
    for _ in range(3):
        point = driven.wait_js(LINE_HIT, lambda v: v is not None and v["on"], 10, "e-1")
        if not point["on"]:
            driven.driver.save_screenshot(os.path.join(driven.root, "edge-covered.png"))
        assert point["on"], "the line's middle is covered by %s" % point["top"]
        p = driven.js("const r = arguments[0].getBoundingClientRect();"
                      "return {x: r.left + r.width / 2, y: r.top + r.height / 2};", pane(driven))
        ActionChains(driven.driver).move_to_element_with_offset(pane(driven), int(point["x"] - p["x"]),
                                                                int(point["y"] - p["y"])).pause(0.2).click().perform()
        if driven.wait_js(HEADING, "Connection", 5) == "Connection":
            break
    assert driven.js(HEADING) == "Connection"
    ends = "return [...document.querySelectorAll('.edge-node-label')].map((b) => b.textContent);"
    assert driven.js(ends) == ["Apple", "Cherry"]
    driven.driver.save_screenshot(os.path.join(driven.root, "connection-panel.png"))
    panel_button(driven, "Flip direction").click()
    flipped = lambda: [(e["sourceId"], e["targetId"]) for e in stored(driven)["edges"] if e["id"] == "e-1"]
    assert support.wait_for(lambda: flipped() == [("n-cherry", "n-apple")], 10)
    assert driven.wait_js(ends, ["Cherry", "Apple"]) == ["Cherry", "Apple"]
    close_panel(driven)


def test_add_region_refuses_a_blank_title_and_adds_one_at_the_nodes_mean(driven):
    support.menu_item(driven.driver, "Graph Objects", "Add Region").click()
    assert driven.wait_js(HEADING, "Add Node Region") == "Add Node Region"
    panel_button(driven, "Add Node Region").click()
    assert driven.wait_js("return document.querySelector('.detail-panel .form-error')?.textContent ?? null;",
                          "Title is required") == "Title is required"
    driven.driver.save_screenshot(os.path.join(driven.root, "region-panel.png"))
    assert len(stored(driven)["regions"]) == 2
    by_css(driven, "#region-title").send_keys("R")
    panel_button(driven, "Add Node Region").click()
    assert support.wait_for(lambda: len(stored(driven)["regions"]) == 3, 10)
    graph = stored(driven)
    [added] = [r for r in graph["regions"] if r["title"] == "R"]
    mean_x = sum(n["x"] for n in graph["nodes"]) / len(graph["nodes"])
    mean_y = sum(n["y"] for n in graph["nodes"]) / len(graph["nodes"])
    assert (added["x"], added["y"], added["width"], added["height"]) == (mean_x - 160, mean_y - 110, 320, 220)
    assert driven.wait_js(HEADING, "R") == "R"
    # Of the five nodes only Apricot has its centre inside the new rectangle.
    fit = "return document.querySelector('.detail-panel button[title=\"Resize to fit member nodes\"]')?.textContent.trim() ?? null;"
    assert driven.wait_js(fit, "Fit (1)") == "Fit (1)"
