"""Close Tab of the File menu in the real window, after a restart has made every tab clean: a
never-saved project with content is asked about, and a lone tab cannot be closed. The cases
run in order on one app start and its restart."""
import json
import os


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
