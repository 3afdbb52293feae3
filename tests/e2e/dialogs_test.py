"""Where the native file dialogs open, answered from outside with a bare file name as a user who
only types a name would: in the folder of the tab's file, else the folder of the last answer in
this run, else the home folder; never in the program's working folder. The cases run in order
on one app start whose home folder is a folder of its own."""
import os
import shutil

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from conftest import Driven

BLANK = "00000000-0000-0000-0000-000000000005"
TOAST = "return document.querySelector('.save-toast')?.textContent ?? null;"
TITLES = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"


@pytest.fixture(scope="module")
def home(paths):
    path = os.path.join(paths.work, "dialogs_test-home")
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


@pytest.fixture(scope="module")
def driven(paths, home):
    app = Driven(paths, "dialogs_test", env={"HOME": home})
    yield app
    app.close()


@pytest.fixture(scope="module")
def folders(driven):
    made = {}
    for name in ("maps", "exports"):
        made[name] = os.path.join(driven.root, name)
        os.makedirs(made[name], exist_ok=True)
    return made


TITLE = "return [...document.querySelectorAll('.menubar__menu')].find((m) => m.firstChild.textContent === arguments[0]);"
ROW = """
return [...document.querySelectorAll('.menu-dropdown__item')]
  .find((r) => r.querySelector('.menu-dropdown__label')?.textContent === arguments[0]) ?? null;
"""


def menu(driven, item):
    """The File menu's item, pressed once the menu shows it."""
    ActionChains(driven.driver).send_keys(Keys.ESCAPE).perform()
    assert driven.wait_js("return !!document.querySelector('.menu-dropdown');", False) is False
    driven.js(TITLE, "File").click()
    row = driven.wait_js(ROW, lambda r: r is not None, 10, item)
    assert row is not None, "no %s in File" % item
    row.click()


def save_as(driven, answer_dialog, typed, wrote):
    """Save As answered with `typed`; the file it wrote, which must be `wrote`."""
    cwd_copy = os.path.join(os.getcwd(), os.path.basename(wrote))
    answer_dialog("Save Graph", typed)
    menu(driven, "Save As…")
    found = driven.wait_js(TOAST, "Saved: " + os.path.basename(wrote), 20)
    assert found == "Saved: " + os.path.basename(wrote), found
    try:
        assert not os.path.exists(cwd_copy), "written to the program's working folder"
    finally:
        if os.path.exists(cwd_copy) and os.path.dirname(cwd_copy) != os.path.dirname(wrote):
            os.remove(cwd_copy)
    assert os.path.exists(wrote)


def test_a_first_dialog_opens_in_the_home_folder(driven, home, answer_dialog):
    assert driven.wait_js("return document.querySelectorAll('.tab-bar__tab').length;", 1, 20) == 1
    save_as(driven, answer_dialog, "first", os.path.join(home, "first.tessarin"))


def test_the_tabs_file_folder_comes_before_the_last_folder(driven, folders, answer_dialog):
    save_as(driven, answer_dialog, os.path.join(folders["maps"], "flows"), os.path.join(folders["maps"], "flows.tessarin"))
    # An export elsewhere makes that the last folder; the tab's file still decides.
    assert driven.call("create_node", {"input": {"title": "Card", "x": 0, "y": 0}})["ok"]
    driven.driver.refresh()
    assert driven.wait_js(TITLES, ["Card"], 20) == ["Card"]
    answer_dialog("Export CSV (writes a -nodes and -edges file)", os.path.join(folders["exports"], "map"))
    menu(driven, "Export as CSV…")
    assert driven.wait_js(TOAST, "Exported map.csv + map-edges.csv", 20) == "Exported map.csv + map-edges.csv"
    save_as(driven, answer_dialog, "again", os.path.join(folders["maps"], "again.tessarin"))


def test_a_tab_without_a_file_opens_in_the_last_folder(driven, folders, answer_dialog):
    answer_dialog("Export CSV (writes a -nodes and -edges file)", os.path.join(folders["exports"], "map2"))
    menu(driven, "Export as CSV…")
    assert driven.wait_js(TOAST, "Exported map2.csv + map2-edges.csv", 20) == "Exported map2.csv + map2-edges.csv"
    assert driven.call("create_tab", {"name": "Fresh", "presetId": BLANK})["ok"]
    assert driven.wait_js("return document.querySelector('.tab-bar__tab--active .tab-bar__tab-name')?.textContent;",
                          "Fresh", 20) == "Fresh"
    save_as(driven, answer_dialog, "fresh", os.path.join(folders["exports"], "fresh.tessarin"))
