"""The workspace frame in the real window: its layout, the About dialog, the timeline and the bulk
edit of several cards. The cases run in order on one app start."""
import json
import os

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

import support
from canvas_support import TITLES, card, close_panel

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph.tessarin")
LAYOUT = """
const app = document.querySelector('.app');
if (!app || !document.querySelector('.canvas-slot')) return null;
const cls = (el) => el.classList[0];
return [[...app.children].map(cls), [...app.querySelector('.app__main').children].map(cls)];
"""
DIALOG = "return document.querySelector('[role=dialog]')?.textContent ?? null;"


def test_the_layout_runs_from_the_side_bar_to_the_status_bar(driven):
    with open(FIXTURE) as f:
        graph = json.load(f)
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    driven.driver.refresh()
    layout = driven.wait_js(LAYOUT, lambda v: v is not None, 20)
    assert layout == [["sidebar", "app__main"], ["menubar", "tab-bar", "bookmark-bar", "canvas-region", "status-bar"]]
    stat = driven.wait_js("return document.querySelector('.menubar__stat')?.textContent;", lambda v: bool(v))
    assert stat.startswith("%d nodes · %d regions · %d edges" % (
        len(graph["nodes"]), len(graph.get("regions") or []), len(graph["edges"])))
    driven.driver.save_screenshot(os.path.join(driven.root, "frame-layout.png"))


OPEN_MENUS = "return [...document.querySelectorAll('.menubar__menu--open')].map((m) => m.firstChild.textContent);"


HOVER_THEN_PRESS = """
const [from, to] = arguments;
from.dispatchEvent(new MouseEvent('mouseout', {bubbles: true, relatedTarget: to}));
to.dispatchEvent(new MouseEvent('mouseover', {bubbles: true, relatedTarget: from}));
to.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true, button: 0}));
to.dispatchEvent(new MouseEvent('mouseup', {bubbles: true, cancelable: true, button: 0}));
"""


def menu_title(driven, label):
    return driven.js("return [...document.querySelectorAll('.menubar__menu')]"
                     ".find((m) => m.firstChild.textContent === arguments[0]);", label)


def test_a_click_on_an_open_menus_title_closes_it_however_it_opened(driven):
    ActionChains(driven.driver).move_to_element(menu_title(driven, "File")).pause(0.2).click().pause(0.3).perform()
    assert driven.wait_js(OPEN_MENUS, ["File"]) == ["File"]
    ActionChains(driven.driver).move_to_element(menu_title(driven, "Edit")).pause(0.5).perform()
    assert driven.wait_js(OPEN_MENUS, ["Edit"]) == ["Edit"], "hovering moves the open menu"
    ActionChains(driven.driver).click().pause(0.5).perform()
    assert driven.wait_js(OPEN_MENUS, []) == [], "a click on the hovered-open menu's title closes it"
    ActionChains(driven.driver).click().pause(0.3).perform()
    assert driven.wait_js(OPEN_MENUS, ["Edit"]) == ["Edit"]
    ActionChains(driven.driver).click().pause(0.3).perform()
    assert driven.wait_js(OPEN_MENUS, []) == [], "and so does one on a menu opened by a click"

    # The hover and the press come before the bar is drawn again, as they do for a quick hand
    # on a busy machine: the press still closes the menu the hover opened.
    ActionChains(driven.driver).move_to_element(menu_title(driven, "File")).pause(0.2).click().pause(0.3).perform()
    assert driven.wait_js(OPEN_MENUS, ["File"]) == ["File"]
    driven.js(HOVER_THEN_PRESS, menu_title(driven, "File"), menu_title(driven, "Edit"))
    assert driven.wait_js(OPEN_MENUS, []) == [], driven.js(OPEN_MENUS)


def test_about_shows_the_version_and_escape_closes_it(driven):
    support.menu_item(driven.driver, "Preferences", "About Tessarin").click()
    text = driven.wait_js(DIALOG, lambda v: bool(v) and "Built" in v)
    assert "Version 0.9.13 · Built 2026-06-16" in text
    driven.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    assert driven.wait_js(DIALOG, None) is None


# A plain card of the import document; the cases change its id, title, date and place. The cards
# stand in a column, so the side panels that open beside the canvas leave them in view.
CARD = {"id": "", "title": "", "description": None, "eventDate": None, "dateAdded": "2025-02-28T17:05:00+00:00",
        "x": 0, "y": 0, "color": None, "confidence": None, "impactMagnitude": None, "externalId": None, "tags": [],
        "dataSource": None, "links": [], "media": [], "paramValues": [], "isPinned": False, "isExpandPinned": False,
        "zOrder": 0, "kind": "standard", "width": None, "height": None, "renderMarkdown": True,
        "showThumbnail": True}
GRAPH = {
    "version": 10,
    "exportedAt": "2026-01-01T00:00:00.000+00:00",
    "settings": {
        "presetName": "Frame",
        "paramDefs": [{
            "id": "pd-phase", "presetId": "p", "displayName": "Phase", "paramType": "select_color",
            "defaultValue": None, "drivesColor": True, "showOnCardDefault": True, "sortOrder": 0,
            "options": [{"id": "po-" + slug, "paramDefId": "pd-phase", "valueSlug": slug, "label": label,
                         "color": color, "sortOrder": i}
                        for i, (slug, label, color) in enumerate([("plan", "Plan", "#388bfd"),
                                                                  ("act", "Act", "#3fb950")])],
        }],
        "edgeParamDefs": [],
    },
    "nodes": [
        dict(CARD, id="n-a", title="Late September", eventDate="2023-9-30",
             paramValues=[{"id": "pv-a", "nodeId": "n-a", "paramDefId": "pd-phase", "value": "plan",
                           "isEnabled": True, "showOnCard": False}]),
        dict(CARD, id="n-b", title="Early October", eventDate="2023-10-01", y=120),
        dict(CARD, id="n-c", title="Undated", y=240),
    ],
    "edges": [],
    "regions": [],
}
TIMELINE = "return [...document.querySelectorAll('.timeline-node')].map((b) => b.title);"
HEADING = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"


def test_the_timeline_lists_the_dated_nodes_in_text_order_and_opens_one(driven):
    assert driven.api.request("POST", "/api/import", json.dumps(GRAPH))[0] == 204
    driven.driver.refresh()
    driven.wait_js(TITLES, lambda v: len(v) == 3, 20)
    quick = driven.driver.find_element(By.CSS_SELECTOR, ".menubar__quick")
    assert quick.text.strip() == "Timeline" and quick.get_attribute("title") == "Toggle timeline"
    quick.click()
    assert driven.wait_js(TIMELINE, lambda v: len(v) == 2) == [
        "2023-10-01 — Early October", "2023-9-30 — Late September"]
    assert driven.js("return document.querySelector('.timeline-panel').getBoundingClientRect().height;") == 88
    driven.driver.save_screenshot(os.path.join(driven.root, "frame-timeline.png"))
    driven.driver.find_elements(By.CSS_SELECTOR, ".timeline-node")[1].click()
    assert driven.wait_js(HEADING, "Late September") == "Late September"
    close_panel(driven)
    quick.click()
    assert driven.wait_js("return !!document.querySelector('.timeline-panel');", False) is False


def test_three_ctrl_clicked_cards_take_one_value_from_the_bulk_edit(driven):
    titles = ["Late September", "Early October", "Undated"]
    ActionChains(driven.driver).key_down(Keys.CONTROL).perform()
    for title in titles:
        ActionChains(driven.driver).move_to_element(card(driven, title)).pause(0.3).click().pause(0.2).perform()
    ActionChains(driven.driver).key_up(Keys.CONTROL).perform()
    apply = driven.wait_js("return [...document.querySelectorAll('.bulk-edit-panel button')]"
                           ".find((b) => b.textContent === 'Apply to 3 nodes') ?? null;", lambda v: v is not None)
    assert apply is not None, "the bulk edit is shown"
    panel = driven.driver.find_element(By.CSS_SELECTOR, ".bulk-edit-panel")
    heading = panel.find_element(By.CSS_SELECTOR, ".detail-panel__title")
    assert heading.get_attribute("textContent") == "3 nodes selected"
    Select(panel.find_element(By.ID, "bulk-field")).select_by_visible_text("Phase")
    Select(panel.find_element(By.ID, "bulk-value")).select_by_visible_text("Act")
    driven.driver.save_screenshot(os.path.join(driven.root, "frame-bulk.png"))
    apply.click()

    def phases():
        graph = driven.api.graph()
        phase = graph["settings"]["paramDefs"][0]["id"]
        return {n["title"]: [(v["value"], v["showOnCard"]) for v in n["paramValues"] if v["paramDefId"] == phase]
                for n in graph["nodes"]}

    assert support.wait_for(lambda: all(v and v[0][0] == "act" for v in phases().values()), 10), phases()
    # The existing entry keeps its own on-card flag; the new ones take the field's default.
    assert phases() == {"Late September": [("act", False)], "Early October": [("act", True)],
                        "Undated": [("act", True)]}
