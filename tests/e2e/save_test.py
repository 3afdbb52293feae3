"""Saving, exporting and quitting in the real window: Save As names the tab after its file, Save
writes without asking, the CSV, DOT and PNG exports, and a quit asks about each unsaved project.
The cases run in order on one app start; the quits end it, with one restart between."""
import json
import os
import struct

import pytest
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from support import dialog_button
from conftest import Driven

BLANK = "00000000-0000-0000-0000-000000000005"
MACRO = "00000000-0000-0000-0000-000000000001"
DOMAIN = "00000000-0000-0004-0000-000000000001"
TITLE = 'Say "hi", world'
TABS = "return [...document.querySelectorAll('.tab-bar__tab')].map((t) => " \
       "[t.querySelector('.tab-bar__tab-name')?.textContent, t.classList.contains('tab-bar__tab--active')," \
       " !!t.querySelector('.tab-bar__dirty')]);"
TOAST = "return document.querySelector('.save-toast')?.textContent ?? null;"
DIALOG = "return document.querySelector('[role=dialog]')?.textContent ?? null;"
NODE = {}


@pytest.fixture(scope="module")
def driven(paths):
    app = Driven(paths, "save_test", record_exit=True)
    yield app
    app.close()


@pytest.fixture(scope="module")
def folder(driven):
    path = os.path.join(driven.root, "files")
    os.makedirs(path, exist_ok=True)
    return path


def dialog_shown(title):
    return bool(support.windows_named(title))


def wait_toast(driven, text):
    shown = driven.wait_js(TOAST, text)
    assert shown == text
    return True


def test_save_as_writes_the_file_and_names_the_tab_after_it(driven, folder, answer_dialog):
    assert driven.wait_js(TABS, [["Project 1", True, False]], 20) == [["Project 1", True, False]]
    answer_dialog("Save Graph", os.path.join(folder, "flows"))
    support.menu_item(driven.driver, "File", "Save…").click()
    path = os.path.join(folder, "flows.tessarin")
    assert wait_toast(driven, "Saved: flows.tessarin")
    assert support.read_json(path)["version"] == 10
    assert driven.wait_js(TABS, [["flows", True, False]]) == [["flows", True, False]]
    assert driven.tabs_file()["tabs"][0]["savePath"] == path

    # Save now writes there without asking.
    os.utime(path, (0, 0))
    support.menu_item(driven.driver, "File", "Save").click()
    assert support.wait_for(lambda: os.stat(path).st_mtime > 0, 10)
    assert not dialog_shown("Save Graph")

    answer_dialog("Save Graph", os.path.join(folder, "F.TESSARIN"))
    support.menu_item(driven.driver, "File", "Save As…").click()
    assert wait_toast(driven, "Saved: F.TESSARIN.tessarin")
    assert os.path.exists(os.path.join(folder, "F.TESSARIN.tessarin"))
    assert driven.wait_js(TABS, [["F.TESSARIN", True, False]]) == [["F.TESSARIN", True, False]]


def test_a_save_as_escaped_writes_nothing(driven, folder, answer_dialog):
    before = support.snapshot(folder)
    answered = answer_dialog("Save Graph", None)
    support.menu_item(driven.driver, "File", "Save As…").click()
    answered.join(30)
    assert support.wait_for(lambda: not dialog_shown("Save Graph"), 10)
    assert support.snapshot(folder) == before
    assert driven.js(TABS) == [["F.TESSARIN", True, False]]


def test_the_csv_export_writes_nodes_and_edges(driven, folder, answer_dialog):
    assert driven.call("create_tab", {"name": "Macro", "presetId": MACRO})["ok"]
    node = driven.call("create_node", {"input": {
        "title": TITLE, "x": 10, "y": -2.5, "confidence": 80, "eventDate": "2024-01-02",
        "paramValues": [{"paramDefId": DOMAIN, "value": "market", "isEnabled": True, "showOnCard": False}]}})
    assert node["ok"]
    NODE["id"] = node["value"]["id"]
    driven.driver.refresh()
    titles = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"
    assert driven.wait_js(titles, [TITLE], 20) == [TITLE]

    answer_dialog("Export CSV (writes a -nodes and -edges file)", os.path.join(folder, "map"))
    support.menu_item(driven.driver, "File", "Export as CSV…").click()
    assert wait_toast(driven, "Exported map.csv + map-edges.csv")
    with open(os.path.join(folder, "map.csv"), "rb") as f:
        assert f.read().decode() == (
            "id,title,description,eventDate,x,y,confidence,impactMagnitude,Domain,Status,Region\n"
            '%s,"Say ""hi"", world","",2024-01-02,10,-2.5,80,,Financial,,' % NODE["id"])
    with open(os.path.join(folder, "map-edges.csv"), "rb") as f:
        assert f.read() == b"id,sourceId,targetId"


def test_copy_as_dot_fills_the_clipboard(driven):
    support.menu_item(driven.driver, "File", "Copy as DOT (Graphviz)").click()
    assert wait_toast(driven, "DOT graph copied to clipboard")
    reply = driven.call("shell:clipboard_read_text")
    assert reply == {"ok": True, "value": 'digraph G {\n  rankdir=LR;\n  node [shape=box];\n'
                                          '  "%s" [label="Say \\"hi\\", world"];\n}' % NODE["id"]}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", head[16:24])


def test_the_png_export_is_the_canvas_at_its_pixel_size(driven, folder, answer_dialog):
    answer_dialog("Export PNG", os.path.join(folder, "canvas"))
    support.menu_item(driven.driver, "File", "Export as PNG…").click()
    assert wait_toast(driven, "Exported canvas.png")
    want = driven.js("const el = document.querySelector('.graph-canvas'); const r = window.devicePixelRatio || 1;"
                     "return [Math.round(el.offsetWidth * r), Math.round(el.offsetHeight * r)];")
    assert list(png_size(os.path.join(folder, "canvas.png"))) == want
    shown = os.path.join(driven.root, "export.png")
    os.replace(os.path.join(folder, "canvas.png"), shown)


def test_a_bookmark_is_stored_with_the_graph_and_moves_the_view_back(driven):
    driven.driver.find_element(By.CSS_SELECTOR, ".bookmark-bar__add").click()
    field = driven.driver.find_element(By.CSS_SELECTOR, ".bookmark-add-input")
    field.send_keys("Start" + Keys.ENTER)
    chips = "return [...document.querySelectorAll('.bookmark-chip__name')].map((c) => c.textContent);"
    assert driven.wait_js(chips, ["Start"]) == ["Start"]
    stored = driven.call("get_app_setting", {"key": "canvas_bookmarks"})["value"]
    [mark] = json.loads(stored)
    assert list(mark) == ["id", "name", "x", "y", "zoom"] and mark["name"] == "Start"
    view = "const t = document.querySelector('.react-flow__viewport').style.transform; return t;"
    start = driven.js(view)
    pane = driven.driver.find_element(By.CSS_SELECTOR, ".react-flow__pane")
    ActionChains(driven.driver).scroll_from_origin(ScrollOrigin.from_element(pane, 100, 100), 0, 300).perform()
    assert driven.wait_js(view, lambda v: v != start) != start
    driven.driver.find_element(By.CSS_SELECTOR, ".bookmark-chip__name").click()
    assert driven.wait_js(view, start) == start


def mark_dirty(driven, ids):
    for tab_id in ids:
        assert driven.call("set_tab_dirty", {"id": tab_id, "dirty": True})["ok"]
    # A tab command announces the list, dirty marks included.
    active = driven.tabs_file()["activeTabId"]
    assert driven.call("switch_tab", {"id": active})["ok"]
    assert driven.wait_js(TABS, lambda v: sum(1 for t in v if t[2]) == len(ids))


def test_quitting_asks_about_each_dirty_project_and_keeps_them(driven, paths):
    assert driven.call("create_tab", {"name": "Third", "presetId": BLANK})["ok"]
    tabs = driven.tabs_file()["tabs"]
    assert len(tabs) == 3
    mark_dirty(driven, [t["id"] for t in tabs])
    paths.close_window()
    progress = "return document.querySelector('[role=dialog] p b')?.textContent ?? null;"
    for i in (1, 2, 3):
        assert driven.wait_js(progress, "Project %d of 3" % i) == "Project %d of 3" % i
        if i == 1:
            driven.driver.save_screenshot(os.path.join(driven.root, "quit-dialog.png"))
        text = driven.js(DIALOG)
        assert text.startswith("Save before quitting?") and "has unsaved changes that aren’t in its file yet." in text
        try:
            dialog_button(driven, "Don’t Save").click()
        except WebDriverException:
            assert i == 3  # the last answer takes the window before the click is answered
    assert driven.exit_code() == 0
    assert [t["id"] for t in driven.tabs_file()["tabs"]] == [t["id"] for t in tabs]
    for t in tabs:
        assert os.path.exists(os.path.join(driven.projects, t["id"] + ".db"))


def test_one_dirty_project_has_no_progress_and_a_second_close_quits(driven, paths):
    driven.restart()
    assert driven.wait_js(TABS, lambda v: len(v) == 3, 20)
    mark_dirty(driven, [driven.tabs_file()["activeTabId"]])
    paths.close_window()
    text = driven.wait_js(DIALOG, lambda v: bool(v))
    assert text.startswith("Save before quitting?") and "Project " not in text
    assert "(This project has never been saved to a file.)" in text
    paths.close_window()
    assert driven.exit_code() == 0
