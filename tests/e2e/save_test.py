"""Saving and quitting in the real window: Save As names the tab after its file, Save writes
without asking, and a quit asks about each unsaved project. The cases run in order on one app
start; the quits end it, with one restart between."""
import os
import subprocess

import pytest
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

import support
from conftest import Driven

BLANK = "00000000-0000-0000-0000-000000000005"
TABS = "return [...document.querySelectorAll('.tab-bar__tab')].map((t) => " \
       "[t.querySelector('.tab-bar__tab-name')?.textContent, t.classList.contains('tab-bar__tab--active')," \
       " !!t.querySelector('.tab-bar__dirty')]);"
TOAST = "return document.querySelector('.save-toast')?.textContent ?? null;"
DIALOG = "return document.querySelector('[role=dialog]')?.textContent ?? null;"


@pytest.fixture(scope="module")
def driven(paths):
    app = Driven(paths, "save_test", record_exit=True)
    yield app
    app.close()


@pytest.fixture(scope="module")
def folder(driven):
    path = os.path.join(driven.root, "files")
    os.makedirs(path)
    return path


def dialog_shown(title):
    return subprocess.run(["xdotool", "search", "--name", title], capture_output=True).returncode == 0


def wait_toast(driven, text):
    return driven.wait_js(TOAST, text) == text


def dialog_button(driven, label):
    buttons = [b for b in driven.driver.find_elements(By.CSS_SELECTOR, "[role=dialog] button") if b.text == label]
    assert buttons, "no button %s" % label
    return buttons[0]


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


def mark_dirty(driven, ids):
    for tab_id in ids:
        assert driven.call("set_tab_dirty", {"id": tab_id, "dirty": True})["ok"]
    # A tab command announces the list, dirty marks included.
    active = driven.tabs_file()["activeTabId"]
    assert driven.call("switch_tab", {"id": active})["ok"]
    return driven.wait_js(TABS, lambda v: sum(1 for t in v if t[2]) == len(ids))


def test_quitting_asks_about_each_dirty_project_and_keeps_them(driven, paths):
    for name in ("Second", "Third"):
        assert driven.call("create_tab", {"name": name, "presetId": BLANK})["ok"]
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
