"""The quick dialogs and the text-field menu in the real window: the menu's Paste in a text field
with text the shell's clipboard holds, no menu on a number field, quick find by a year, quick
connect from the selected card and an image node from the create picker, each opened by its key.
Before them, the first card made in the empty tab is centred at zoom 1.1, and after the paste a
Cut removes the selected text. The cases run in order on one app start."""
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from canvas_support import SELECTED, TITLES, card, close_panel, graph, keys, pane, rect

GRAPH = {
    "version": 10,
    "exportedAt": "2026-01-01T00:00:00.000+00:00",
    "settings": {
        "presetName": "Quick",
        "paramDefs": [{
            "id": "pd-weight", "presetId": "p", "displayName": "Weight", "paramType": "number",
            "defaultValue": None, "drivesColor": False, "showOnCardDefault": False, "sortOrder": 0, "options": [],
        }],
        "edgeParamDefs": [],
    },
    "nodes": [],
    "edges": [],
    "regions": [],
}
TRANSFORM = ("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/"
             ".exec(document.querySelector('.react-flow__viewport').style.transform);"
             "return [Number(m[1]), Number(m[2]), Number(m[3])];")
PANEL_TITLE = "return document.querySelector('#node-title')?.value ?? null;"
MENU = "return [...document.querySelectorAll('.text-field-menu .context-menu-item')].map((b) => b.textContent);"
# Presses a menu entry as the menu takes it: on the mouse press, from the page (after a right
# click WebDriver keeps the right button down, so its own left presses would arrive as moves).
PRESS = """
const entry = [...document.querySelectorAll('.text-field-menu .context-menu-item')]
  .find((b) => b.textContent === arguments[0]);
entry.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true, button: 0}));
"""
# A right click on the element as the page sees it: whether anything took it, and whether the menu opened.
RIGHT_CLICK = """
const el = arguments[0];
const r = el.getBoundingClientRect();
const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true, button: 2,
                                         clientX: r.left + 5, clientY: r.top + 5});
el.dispatchEvent(e);
return [e.defaultPrevented, !!document.querySelector('.text-field-menu')];
"""


def node(node_id, title, x, y, event_date=None, weight=None):
    values = [] if weight is None else [{"id": "pv-" + node_id, "nodeId": node_id, "paramDefId": "pd-weight",
                                         "value": weight, "isEnabled": True, "showOnCard": False}]
    return {"id": node_id, "title": title, "description": None, "eventDate": event_date,
            "dateAdded": "2026-01-01T00:00:00Z", "x": x, "y": y, "color": None, "confidence": None,
            "impactMagnitude": None, "externalId": None, "tags": [], "dataSource": None, "links": [], "media": [],
            "paramValues": values, "isPinned": False, "isExpandPinned": False, "zOrder": 0, "kind": "standard",
            "width": None, "height": None, "renderMarkdown": True, "showThumbnail": True}


ZOOM_TEXT = "return [...document.querySelectorAll('.status-bar__stat')].map((s) => s.textContent).pop() ?? null;"


def test_the_first_card_of_an_empty_tab_is_centred_at_zoom_1_1(driven):
    assert driven.wait_js("return !!document.querySelector('.canvas-empty');", True, 20)
    # The canvas's first fit has had its chance before anything is made.
    time.sleep(1)
    ActionChains(driven.driver).move_to_element_with_offset(pane(driven), 100, 80).click().pause(0.3).perform()
    keys(driven, "n")
    assert driven.wait_js("return !!document.querySelector('.create-type-picker');", True)
    keys(driven, "t")
    assert support.wait_for(lambda: len(graph(driven)["nodes"]) == 1, 10)
    note = graph(driven)["nodes"][0]
    assert driven.wait_js(TRANSFORM, lambda v: abs(v[2] - 1.1) < 1e-6, 10)[2] == 1.1
    time.sleep(1)  # nothing later takes the view away
    assert driven.js(TRANSFORM)[2] == 1.1, driven.js(ZOOM_TEXT)
    assert driven.js(ZOOM_TEXT) == "110%"
    # Centred before the node panel it opens narrows the canvas: still in view.
    view, shown = rect(driven, pane(driven)), rect(driven, card(driven, "Untitled note"))
    assert view["x"] <= shown["x"] and shown["x"] + shown["w"] <= view["x"] + view["w"], (view, shown)
    assert view["y"] <= shown["y"] and shown["y"] + shown["h"] <= view["y"] + view["h"], (view, shown)
    driven.driver.save_screenshot(os.path.join(driven.root, "first-card.png"))
    assert driven.call("delete_node", {"id": note["id"]})["ok"]


def test_load_the_graph(driven):
    graph = dict(GRAPH, nodes=[node("h", "Harbour", 0, 0, "1998-04-01", "3"), node("m", "Mill", 400, 0, "2011-02-03"),
                               node("f", "Ferry", 0, 300)])
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    driven.driver.refresh()
    assert sorted(driven.wait_js(TITLES, lambda v: len(v) == 3, 20)) == ["Ferry", "Harbour", "Mill"]


def test_the_menu_pastes_the_shell_clipboard_into_a_text_field(driven):
    assert driven.call("shell:clipboard_write_text", {"text": "from the shell"})["ok"]
    search = driven.driver.find_element(By.CSS_SELECTOR, ".sidebar__search input")
    ActionChains(driven.driver).context_click(search).perform()
    ActionChains(driven.driver).reset_actions()
    assert driven.wait_js(MENU, lambda v: bool(v)) == [" Copy", " Cut", " Paste", " Select All"]
    driven.driver.save_screenshot(os.path.join(driven.root, "text-field-menu.png"))
    driven.js(PRESS, " Paste")
    assert driven.wait_js("return arguments[0].value;", "from the shell", 10, search) == "from the shell"
    assert driven.wait_js("return !!document.querySelector('.text-field-menu');", False) is False
    # The field's own change handling saw the insertion: the side bar offers to clear its search.
    clear = driven.driver.find_element(By.CSS_SELECTOR, ".sidebar__search [aria-label='Clear search']")
    driven.js("arguments[0].click();", clear)
    assert driven.wait_js("return arguments[0].value;", "", 5, search) == ""


def test_cut_removes_the_selection_the_menu_was_opened_for(driven):
    search = driven.driver.find_element(By.CSS_SELECTOR, ".sidebar__search input")
    search.click()
    search.send_keys("cut me")
    ActionChains(driven.driver).context_click(search).perform()
    ActionChains(driven.driver).reset_actions()
    assert driven.wait_js(MENU, lambda v: bool(v)) == [" Copy", " Cut", " Paste", " Select All"]
    driven.js(PRESS, " Select All")
    assert driven.wait_js("return [arguments[0].selectionStart, arguments[0].selectionEnd];", [0, 6], 5, search)
    ActionChains(driven.driver).context_click(search).perform()
    ActionChains(driven.driver).reset_actions()
    assert driven.wait_js(MENU, lambda v: bool(v))
    disabled = "return [...document.querySelectorAll('.text-field-menu .context-menu-item')].map((b) => b.disabled);"
    assert driven.js(disabled) == [False, False, False, False], "Copy and Cut are offered for the selection"
    driven.js(PRESS, " Cut")
    assert driven.wait_js("return arguments[0].value;", "", 5, search) == "", "the cut text leaves the field"
    clip = driven.call("shell:clipboard_read_text")
    assert clip["ok"] and clip["value"] == "cut me"
    # Without a selection the menu offers neither.
    ActionChains(driven.driver).context_click(search).perform()
    ActionChains(driven.driver).reset_actions()
    assert driven.wait_js(MENU, lambda v: bool(v))
    assert driven.js(disabled) == [True, True, False, False]
    driven.js("document.querySelector('.context-menu-overlay')"
              ".dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));")
    assert driven.wait_js("return !!document.querySelector('.text-field-menu');", False) is False


def test_a_number_field_gets_no_menu(driven):
    ActionChains(driven.driver).move_to_element(card(driven, "Harbour")).pause(0.3).click().pause(0.3).perform()
    number = driven.wait_js("return document.querySelector('.detail-panel input[type=number]');", lambda v: v)
    assert number is not None
    assert driven.js(RIGHT_CLICK, number) == [False, False]
    title = driven.js("return document.querySelector('.detail-panel #node-title');")
    assert driven.js(RIGHT_CLICK, title) == [True, True]
    driven.js("document.querySelector('.context-menu-overlay')"
              ".dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));")
    assert driven.wait_js("return !!document.querySelector('.text-field-menu');", False) is False
    close_panel(driven)
    assert support.wait_for(lambda: driven.js("return !!document.querySelector('.detail-panel');") is False, 5)


def by_title(driven):
    return {n["title"]: n for n in graph(driven)["nodes"]}


def test_quick_find_opens_the_node_of_a_typed_year(driven):
    ActionChains(driven.driver).move_to_element_with_offset(pane(driven), 300, 200).click().pause(0.3).perform()
    keys(driven, "/")
    field = driven.wait_js("return document.activeElement?.className;", "quick-find-input")
    assert field == "quick-find-input"
    keys(driven, "2011")
    assert driven.wait_js("return [...document.querySelectorAll('.quick-find-title')].map((t) => t.textContent);",
                          ["Mill"]) == ["Mill"]
    driven.driver.save_screenshot(os.path.join(driven.root, "quick-find.png"))
    keys(driven, Keys.ENTER)
    assert driven.wait_js(PANEL_TITLE, "Mill") == "Mill"
    assert driven.js("return !!document.querySelector('.quick-find-dialog');") is False
    assert driven.js(SELECTED) == ["Mill"]


def test_tab_on_a_selected_card_connects_a_new_node_to_its_right(driven):
    # Quick find left Mill selected; its panel goes, the selection stays.
    close_panel(driven)
    assert driven.js(SELECTED) == ["Mill"]
    keys(driven, Keys.TAB)
    assert driven.wait_js("return document.activeElement?.placeholder;", "New node title…") == "New node title…"
    keys(driven, "dock")
    driven.driver.save_screenshot(os.path.join(driven.root, "quick-connect.png"))
    keys(driven, Keys.ENTER)
    assert support.wait_for(lambda: "dock" in by_title(driven), 10)
    nodes = by_title(driven)
    assert (nodes["dock"]["x"], nodes["dock"]["y"]) == (660, 0)
    edges = [(e["sourceId"], e["targetId"]) for e in graph(driven)["edges"]]
    assert edges == [("m", nodes["dock"]["id"])]
    assert driven.wait_js(PANEL_TITLE, "dock") == "dock"


def test_n_then_i_makes_an_image_node_centred_in_view(driven):
    close_panel(driven)
    time.sleep(0.6)  # the scroll to the new node animates
    before = set(by_title(driven))
    tx, ty, scale = driven.js(TRANSFORM)
    view = rect(driven, pane(driven))
    centre = ((view["w"] / 2 - tx) / scale, (view["h"] / 2 - ty) / scale)
    keys(driven, "n")
    assert driven.wait_js("return !!document.querySelector('.create-type-picker');", True)
    driven.driver.save_screenshot(os.path.join(driven.root, "create-picker.png"))
    keys(driven, "i")
    assert support.wait_for(lambda: len(graph(driven)["nodes"]) == len(before) + 1, 10)
    image = [n for n in graph(driven)["nodes"] if n["title"] not in before][0]
    assert image["kind"] == "image" and image["title"] == ""
    assert abs(image["x"] + 100 - centre[0]) < 2 and abs(image["y"] + 40 - centre[1]) < 2
    assert driven.js("return !!document.querySelector('.create-type-picker');") is False
