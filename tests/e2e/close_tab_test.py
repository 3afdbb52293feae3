"""Close Tab of the File menu and the tabs' close buttons in the real window, after a restart has
made every tab clean: a never-saved project with content is asked about, a lone tab cannot be
closed from the menu, and an empty never-saved project closes at once with its database. The
cases run in order on one app start and its restart."""
import json
import os


from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
from support import dialog_button

BLANK = "00000000-0000-0000-0000-000000000005"
FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph.tessarin")
TABS = "return [...document.querySelectorAll('.tab-bar__tab')].map((t) => " \
       "[t.querySelector('.tab-bar__tab-name')?.textContent, t.classList.contains('tab-bar__tab--active')," \
       " !!t.querySelector('.tab-bar__dirty')]);"
DIALOG = "return document.querySelector('[role=dialog]')?.textContent ?? null;"
TITLES = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"


def test_a_clean_never_saved_tab_with_content_is_asked_about(driven):
    assert driven.wait_js(TABS, [["Project 1", True, False]], 20) == [["Project 1", True, False]]
    assert driven.call("create_tab", {"name": "Notes", "presetId": BLANK})["ok"]
    assert driven.wait_js(TABS, lambda v: len(v) == 2 and v[1][:2] == ["Notes", True])
    with open(FIXTURE) as f:
        graph = json.load(f)
    graph.update(nodes=graph["nodes"][:1], edges=[], regions=[])
    assert driven.api.request("POST", "/api/import", json.dumps(graph))[0] == 204
    notes = {t["name"]: t["id"] for t in driven.tabs_file()["tabs"]}["Notes"]
    db = os.path.join(driven.projects, notes + ".db")

    driven.restart()
    assert driven.wait_js(TABS, [["Project 1", False, False], ["Notes", True, False]], 20) == \
        [["Project 1", False, False], ["Notes", True, False]], "a restart leaves both tabs clean"
    assert driven.wait_js(TITLES, lambda v: len(v) == 1, 20) == [graph["nodes"][0]["title"]]

    support.menu_item(driven.driver, "File", "Close Tab").click()
    text = driven.wait_js(DIALOG, lambda v: bool(v))
    assert text.startswith("Unsaved Changes") and "“Notes” has never been saved to a file." in text
    dialog_button(driven, "Cancel").click()
    assert driven.wait_js(DIALOG, None) is None
    assert os.path.exists(db) and len(driven.tabs_file()["tabs"]) == 2


def test_the_last_tab_cannot_be_closed(driven):
    support.menu_item(driven.driver, "File", "Close Tab").click()
    assert driven.wait_js(DIALOG, lambda v: bool(v))
    dialog_button(driven, "Don’t Save").click()
    assert driven.wait_js(TABS, [["Project 1", True, False]]) == [["Project 1", True, False]]
    item = support.menu_item(driven.driver, "File", "Close Tab")
    assert item.get_attribute("disabled") is not None
    item.click()
    assert driven.wait_js(DIALOG, None) is None
    assert [t["name"] for t in driven.tabs_file()["tabs"]] == ["Project 1"]


def test_an_empty_never_saved_tab_closes_at_once_with_its_database(driven):
    first = {t["name"]: t["id"] for t in driven.tabs_file()["tabs"]}["Project 1"]
    # The menu the last case left open (its disabled item keeps it) goes first.
    ActionChains(driven.driver).send_keys(Keys.ESCAPE).perform()
    assert driven.wait_js("return !!document.querySelector('.menu-dropdown');", False) is False
    driven.driver.find_element(By.CSS_SELECTOR, ".tab-bar__new").click()
    driven.wait_js(DIALOG, lambda v: bool(v) and v.startswith("New Project"))
    dialog_button(driven, "Create").click()
    assert driven.wait_js(TABS, lambda v: len(v) == 2 and v[1][1]) == \
        [["Project 1", False, False], ["Untitled Project", True, False]]
    made = {t["name"]: t["id"] for t in driven.tabs_file()["tabs"]}["Untitled Project"]
    db = os.path.join(driven.projects, made + ".db")
    assert os.path.exists(db)

    close_button(driven, "Untitled Project").click()
    assert driven.wait_js(TABS, [["Project 1", True, False]]) == [["Project 1", True, False]]
    assert driven.js(DIALOG) is None, "nothing to lose: no question"
    assert support.wait_for(lambda: not os.path.exists(db))

    # The first tab of a first start holds nothing either: its close button leaves the start screen.
    close_button(driven, "Project 1").click()
    assert driven.wait_js("return !!document.querySelector('.start-screen');", True)
    assert driven.js(DIALOG) is None
    assert driven.tabs_file()["tabs"] == []
    assert support.wait_for(lambda: not os.path.exists(os.path.join(driven.projects, first + ".db")))


def close_button(driven, name):
    return driven.js("return [...document.querySelectorAll('.tab-bar__tab')].find((t) => "
                     "t.querySelector('.tab-bar__tab-name')?.textContent === arguments[0])"
                     "?.querySelector('.tab-bar__close') ?? null;", name)
