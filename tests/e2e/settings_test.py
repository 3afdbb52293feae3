"""The Graph Settings dialog in the real window: the API switch and token as a real client meets
them, the display name, the display switches, and presets and fields made through the dialog.
The cases run in order on one app start."""
import http.client
import os
import re
import stat

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select

import support

DIALOG = "return document.querySelector('.modal-panel')?.textContent ?? null;"
# The first element matching the selector whose own text is exactly the given one, within the dialog.
BY_TEXT = """
const root = arguments[2] || document.querySelector('.modal-panel');
return [...root.querySelectorAll(arguments[0])].find((e) => e.textContent === arguments[1]) ?? null;
"""
DISABLED = '{"error":"API is disabled. Enable it in Preferences -> API."}'


def by_text(driven, selector, text, within=None):
    el = driven.wait_js(BY_TEXT, lambda v: v is not None, 10, selector, text, within)
    assert el is not None, "no %s reading %r" % (selector, text)
    return el


def open_settings(driven, tab):
    driven.wait_js("return !!document.querySelector('.menubar');", True, 20)
    support.menu_item(driven.driver, "Preferences", "Graph Settings…").click()
    assert driven.wait_js(DIALOG, lambda v: bool(v))
    by_text(driven, ".modal-tab", tab).click()


def close_settings(driven):
    driven.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    assert driven.wait_js(DIALOG, None) is None


def get_graph(driven, token):
    conn = http.client.HTTPConnection("127.0.0.1", driven.api.port, timeout=30)
    conn.request("GET", "/api/graph", headers={"Authorization": "Bearer " + token} if token else {})
    resp = conn.getresponse()
    out = (resp.status, resp.read().decode())
    conn.close()
    return out


def api_config(driven):
    path = os.path.join(driven.projects, "api_config.json")
    return support.read_json(path), stat.S_IMODE(os.stat(path).st_mode)


def row_of(driven, selector, label):
    return driven.js("return [...document.querySelectorAll(arguments[0])]"
                     ".find((r) => r.querySelector('.settings-row__label')?.textContent === arguments[1]) ?? null;",
                     selector, label)


def api_switch(driven):
    assert by_text(driven, ".settings-toggle-label", "Enable API")
    return driven.driver.find_element(By.CSS_SELECTOR, ".settings-toggle-row input")


def test_the_api_switch_and_token_reach_a_real_client(driven):
    with open(os.path.join(driven.projects, "api_config.json"), "w") as f:
        f.write('{"enabled": false, "token": "", "port": %d}' % driven.api.port)
    assert get_graph(driven, None) == (503, DISABLED)

    open_settings(driven, "API")
    port = driven.wait_js("return [...document.querySelectorAll('code.api-port-value')].map((c) => c.textContent);",
                          lambda v: len(v) == 2)
    assert port[1] == str(driven.api.port)
    api_switch(driven).click()
    listening = driven.wait_js("return document.querySelector('.settings-toggle-desc')?.textContent ?? null;",
                               lambda v: v is not None)
    assert listening == "Listening on http://127.0.0.1:%d/api" % driven.api.port
    assert support.wait_for(lambda: api_config(driven)[0]["enabled"] is True, 10)
    assert api_config(driven)[1] == 0o600
    assert get_graph(driven, None)[0] == 200

    driven.driver.find_element(By.CSS_SELECTOR, "[aria-label='Generate new token']").click()
    assert support.wait_for(lambda: re.fullmatch(r"[0-9a-f]{48}", api_config(driven)[0]["token"]), 10)
    token = api_config(driven)[0]["token"]
    hint = driven.wait_js("return document.querySelector('.api-token-hint')?.textContent ?? null;", lambda v: bool(v))
    assert hint == 'Python: Tessarin(token="%s…")' % token[:8]
    assert get_graph(driven, None) == (401, '{"error":"Invalid or missing Bearer token"}')
    assert get_graph(driven, token)[0] == 200

    field = driven.driver.find_element(By.CSS_SELECTOR, ".api-token-row input")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(Keys.BACKSPACE)
    field.send_keys("abc")
    assert support.wait_for(lambda: api_config(driven)[0]["token"] == "abc", 10)
    for _ in range(3):
        field.send_keys(Keys.BACKSPACE)
    assert support.wait_for(lambda: api_config(driven)[0]["token"] == "", 10)
    assert driven.js("return document.querySelector('.api-token-hint');") is None

    api_switch(driven).click()
    assert support.wait_for(lambda: api_config(driven)[0]["enabled"] is False, 10)
    assert get_graph(driven, None) == (503, DISABLED)
    driven.driver.save_screenshot(os.path.join(driven.root, "settings-api.png"))


def test_the_display_name_is_stored_trimmed(driven):
    by_text(driven, "button", "Set name…").click()
    field = driven.driver.find_element(By.CSS_SELECTOR, "#display-name-input")
    driven.wait_js("return document.activeElement?.id;", "display-name-input")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("x" * 41)
    assert driven.js("return arguments[0].value.length;", field) == 40
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("  Ada  ")
    by_text(driven, "button", "Save", driven.js("return document.querySelector('.modal-panel--sm');")).click()
    config = os.path.join(driven.projects, "user_config.json")
    assert support.wait_for(lambda: os.path.exists(config) and support.read_json(config).get("displayName") == "Ada")
    assert driven.wait_js("return document.querySelector('.modal-panel--sm');", None) is None
    assert driven.js("return document.querySelector('code.api-port-value').textContent;") == "Ada"
    by_text(driven, "button", "Edit…")
    close_settings(driven)


def test_the_display_switches_are_stored_and_shown_again(driven):
    open_settings(driven, "Display")
    by_text(driven, ".routing-option__label", "Orthogonal").click()
    boxes = driven.driver.find_elements(By.CSS_SELECTOR, ".settings-toggle-row input")
    assert [b.is_selected() for b in boxes] == [False, True]
    for b in boxes:
        b.click()

    def stored():
        return [driven.call("get_app_setting", {"key": k})["value"]
                for k in ("edge_routing_mode", "snap_to_grid", "expand_nodes_default")]

    assert support.wait_for(lambda: stored() == ["orthogonal", "true", "false"], 10), stored()
    close_settings(driven)
    open_settings(driven, "Display")
    active = driven.wait_js("return document.querySelector('.routing-option--active')?.textContent ?? null;",
                            lambda v: bool(v))
    assert active.startswith("Orthogonal")
    boxes = driven.driver.find_elements(By.CSS_SELECTOR, ".settings-toggle-row input")
    assert [b.is_selected() for b in boxes] == [True, False]
    close_settings(driven)


def test_presets_and_fields_are_made_through_the_dialog(driven):
    open_settings(driven, "Presets")
    name = driven.driver.find_element(By.CSS_SELECTOR, ".settings-template-name")
    name.send_keys("Mine")
    by_text(driven, "button", " Add Preset").click()
    mine = "return [...document.querySelectorAll('.settings-row')].find((r) => r.querySelector(" \
           "'.settings-row__label')?.textContent === 'Mine')?.querySelector('.settings-badge--active')?.textContent;"
    assert driven.wait_js(mine, "Active") == "Active"

    by_text(driven, ".modal-tab", "Node Fields").click()
    add = driven.driver.find_element(By.CSS_SELECTOR, ".settings-param-add")
    add.find_element(By.CSS_SELECTOR, "input[placeholder='Field name…']").send_keys("Impact")
    Select(add.find_element(By.TAG_NAME, "select")).select_by_visible_text("Color Select")
    by_text(driven, "label", "Drives node color").find_element(By.TAG_NAME, "input").click()
    by_text(driven, "button", " Add Field").click()
    block = "[...document.querySelectorAll('.settings-param-block')].find((b) => " \
            "b.querySelector('.settings-row__label')?.textContent === 'Impact')"
    badges = driven.wait_js("const b = " + block + "; return b ? [...b.querySelectorAll('.param-type-badge')]"
                            ".map((e) => e.textContent) : null;", lambda v: v is not None)
    assert badges == ["Color Select", " color"]
    impact = driven.js("return " + block + ";")
    by_text(driven, "button", "Options", impact).click()
    for _ in range(2):
        field = driven.wait_js("return document.querySelector(\"input[placeholder='New option…']\");",
                               lambda v: v is not None)
        before = driven.js("return document.querySelectorAll('.settings-sub-row').length;")
        field.send_keys("High" + Keys.ENTER)
        driven.wait_js("return document.querySelectorAll('.settings-sub-row').length;", before + 1)
    slugs = driven.js("return [...document.querySelectorAll('.settings-sub-row .settings-row__hint')]"
                      ".map((h) => h.textContent);")
    assert slugs == ["high", "high_2"]

    by_text(driven, ".modal-tab", "Edge Fields").click()
    add = driven.driver.find_element(By.CSS_SELECTOR, ".settings-param-add")
    add.find_element(By.CSS_SELECTOR, "input[placeholder='Field name…']").send_keys("Flow")
    Select(add.find_element(By.TAG_NAME, "select")).select_by_visible_text("Toggle")
    by_text(driven, "button", " Add Field").click()
    flow = driven.wait_js("return [...document.querySelectorAll('.settings-param-block')].find((b) => "
                          "b.querySelector('.settings-row__label')?.textContent === 'Flow') ?? null;",
                          lambda v: v is not None)
    flow.find_element(By.CSS_SELECTOR, "[aria-label='Set as arrow driver']").click()
    assert driven.wait_js("return [...document.querySelectorAll('.param-type-badge--drive')]"
                          ".map((e) => e.textContent);", [" arrow"]) == [" arrow"]
    driven.driver.save_screenshot(os.path.join(driven.root, "settings-edge-fields.png"))
    close_settings(driven)

    assert driven.call("create_node", {"input": {"title": "One", "x": 0, "y": 0}})["ok"]
    driven.driver.refresh()
    driven.wait_js("return document.querySelectorAll('.node-card').length;", 1, 20)
    open_settings(driven, "Presets")
    activate = driven.wait_js("return [...document.querySelectorAll('.settings-row button')]"
                              ".filter((b) => b.textContent === 'Activate').map((b) => [b.disabled, b.title]);",
                              lambda v: bool(v))
    assert activate and all(a == [True, "Presets can only be switched on an empty graph"] for a in activate)
    close_settings(driven)
