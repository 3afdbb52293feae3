"""The workspace frame in the real window: its layout, the About dialog. The cases run in order on
one app start."""
import json
import os

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support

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


def test_about_shows_the_version_and_escape_closes_it(driven):
    support.menu_item(driven.driver, "Preferences", "About Tessarin").click()
    text = driven.wait_js(DIALOG, lambda v: bool(v) and "Built" in v)
    assert "Version 0.9.13 · Built 2026-06-16" in text
    driven.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    assert driven.wait_js(DIALOG, None) is None

