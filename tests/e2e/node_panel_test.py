"""The node panel in the real window: adding a node, editing its fields, tags, links, the pin,
a drag while the panel is open, deleting it, and adding a picture to an image node through the
file dialog. The cases run in order on one app start."""
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

import support
from support import panel_button
from canvas_support import TITLES, card, drag_card
from media_test import node, write_png

GRAPH = {
    "version": 10,
    "exportedAt": "2026-01-01T00:00:00.000+00:00",
    "settings": {
        "presetName": "Panel",
        "paramDefs": [{
            "id": "pd-status", "presetId": "p", "displayName": "Status", "paramType": "select",
            "defaultValue": None, "drivesColor": False, "showOnCardDefault": True, "sortOrder": 0,
            "options": [
                {"id": "po-low", "paramDefId": "pd-status", "valueSlug": "low", "label": "Low", "color": None,
                 "sortOrder": 0},
                {"id": "po-high", "paramDefId": "pd-status", "valueSlug": "high", "label": "High",
                 "color": "#c83030", "sortOrder": 1},
            ],
        }],
        "edgeParamDefs": [],
    },
    "nodes": [],
    "edges": [],
    "regions": [],
}
HEADING = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"


def stored(driven):
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    return json.loads(body)


def alpha(driven):
    nodes = [n for n in stored(driven)["nodes"] if n["title"] == "Alpha"]
    return nodes[0] if nodes else None


def panel(driven):
    return driven.driver.find_element(By.CSS_SELECTOR, ".detail-panel")


def status_select(driven):
    """The one parameter of the preset (the import gives its definition a new id)."""
    return Select(panel(driven).find_element(By.CSS_SELECTOR, ".form-group select"))


def test_add_node_opens_the_add_panel_with_every_field_at_its_default(driven):
    assert driven.api.request("POST", "/api/import", json.dumps(GRAPH))[0] == 204
    driven.driver.refresh()
    driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 20)
    time.sleep(0.5)
    support.menu_item(driven.driver, "Graph Objects", "Add Node").click()
    assert driven.wait_js(HEADING, "Add Node") == "Add Node"
    assert status_select(driven).first_selected_option.text == "— None —"


def test_enter_in_the_title_adds_the_node_and_the_panel_edits_it(driven):
    title = panel(driven).find_element(By.ID, "node-title")
    assert support.wait_for(lambda: driven.js("return document.activeElement?.id;") == "node-title", 5)
    title.send_keys("Alpha", Keys.ENTER)
    assert support.wait_for(lambda: alpha(driven) is not None, 10)
    assert driven.wait_js(HEADING, "Alpha") == "Alpha"


def test_tags_and_a_select_value_are_saved(driven):
    panel(driven).find_element(By.CSS_SELECTOR, ".tag-chip-input").send_keys("risk", Keys.ENTER)
    # Stored without a value, the field is hidden in the edit panel until added again.
    assert not panel(driven).find_elements(By.CSS_SELECTOR, ".form-group select")
    panel_button(driven, "Add field").click()
    panel_button(driven, "Status").click()
    status_select(driven).select_by_visible_text("High")
    panel_button(driven, "Save Changes").click()
    assert support.wait_for(lambda: alpha(driven)["tags"] == ["risk"], 10)
    assert [v["value"] for v in alpha(driven)["paramValues"]] == ["high"]
    driven.driver.save_screenshot(os.path.join(driven.root, "node-panel.png"))


def test_a_link_shows_at_once_and_is_stored(driven):
    panel_button(driven, "Add field").click()
    panel_button(driven, "Links").click()
    url = panel(driven).find_element(By.CSS_SELECTOR, ".link-add input")
    url.send_keys("example.org")
    panel_button(driven, "Add Link").click()
    rows = "return [...document.querySelectorAll('.link-row .link-url')].map((b) => b.textContent);"
    assert driven.wait_js(rows, ["example.org"]) == ["example.org"]
    assert support.wait_for(lambda: [link["url"] for link in alpha(driven)["links"]] == ["example.org"], 10)


def test_the_pin_button_stores_the_pin(driven):
    panel_button(driven, "Pin position — prevents accidental dragging").click()
    assert support.wait_for(lambda: alpha(driven)["isPinned"] is True, 10)
    panel_button(driven, "Unpin position").click()
    assert support.wait_for(lambda: alpha(driven)["isPinned"] is False, 10)


def test_a_drag_while_the_panel_is_open_is_kept_by_the_save(driven):
    before = (alpha(driven)["x"], alpha(driven)["y"])
    drag_card(driven, "Alpha", 120, 60)
    assert support.wait_for(lambda: (alpha(driven)["x"], alpha(driven)["y"]) != before, 10)
    dragged = (alpha(driven)["x"], alpha(driven)["y"])
    assert driven.wait_js(HEADING, "Alpha") == "Alpha"
    panel_button(driven, "Save Changes").click()
    time.sleep(1)
    assert (alpha(driven)["x"], alpha(driven)["y"]) == dragged
    assert alpha(driven)["tags"] == ["risk"]


def test_delete_removes_the_node(driven):
    panel_button(driven, "Delete").click()
    assert support.wait_for(lambda: alpha(driven) is None, 10)
    assert driven.wait_js("return !!document.querySelector('.detail-panel');", False) is False


def test_a_picture_added_to_an_image_node_is_stored_previewed_and_taken_off_the_card(driven, answer_dialog):
    folder = os.path.join(driven.root, "media")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "amber.png")
    write_png(path, 40, 20)
    doc = stored(driven)
    doc.update(nodes=[node("pic", "image", 0, title="Picture")], edges=[], regions=[])
    assert driven.api.request("POST", "/api/import", json.dumps(doc))[0] == 204
    driven.driver.refresh()
    assert driven.wait_js(TITLES, lambda v: "Picture" in (v or []), 20)
    time.sleep(0.5)
    driven.wait_js("return document.querySelector('.react-flow__node')?.getBoundingClientRect().width ?? 0;",
                   lambda v: v > 0)
    ActionChains(driven.driver).move_to_element(card(driven, "Picture")).click().perform()
    assert driven.wait_js(HEADING, "Picture") == "Picture"
    labels = "return [...document.querySelectorAll('.media-item__label')].map((l) => l.textContent);"
    assert driven.js(labels) == ["New image"]

    answer_dialog("Open", path, opening=True)
    panel_button(driven, "Browse").click()
    assert driven.wait_js("return document.querySelector('.media-add__path')?.value;", path, 30) == path
    panel_button(driven, "Add").click()

    def media():
        return [n for n in stored(driven)["nodes"] if n["title"] == "Picture"][0]["media"]
    assert support.wait_for(lambda: len(media()) == 1, 10)
    item = media()[0]
    assert (item["src"], item["srcType"], item["mediaType"], item["showOnCard"]) == (path, "file", "image", True)

    # The card grows to show the picture; the panel is used once that has settled.
    time.sleep(1)
    panel_button(driven, "Preview").click()
    width = "return document.querySelector('.media-item__preview img')?.naturalWidth ?? 0;"
    assert driven.wait_js(width, lambda v: v > 0, 10) == 40
    assert panel_button(driven, "Collapse")
    driven.driver.save_screenshot(os.path.join(driven.root, "node-panel-media.png"))

    panel(driven).find_element(By.CSS_SELECTOR, ".media-item .show-on-card-toggle input").click()
    assert support.wait_for(lambda: media()[0]["showOnCard"] is False, 10)
