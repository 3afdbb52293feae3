"""The tab bar, the dirty mark, closing tabs and the start screen in the real window. The
cases run in order on one app start and build on each other's tabs."""
import json
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support

BLANK = "00000000-0000-0000-0000-000000000005"
FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "graph.tessarin")
NAMES = "return [...document.querySelectorAll('.tab-bar__tab')].map((t) => " \
        "[t.querySelector('.tab-bar__tab-name')?.textContent ?? null, t.classList.contains('tab-bar__tab--active')," \
        " !!t.querySelector('.tab-bar__dirty')]);"


def tab(driven, name):
    el = driven.js("return [...document.querySelectorAll('.tab-bar__tab')]"
                   ".find((t) => t.querySelector('.tab-bar__tab-name')?.textContent === arguments[0]) ?? null;", name)
    assert el is not None, "no tab %s" % name
    return el


def tab_ids(driven):
    return {t["name"]: t["id"] for t in driven.tabs_file()["tabs"]}


def rename(driven, old, typed, key):
    ActionChains(driven.driver).double_click(tab(driven, old).find_element(By.CSS_SELECTOR, ".tab-bar__tab-name")).perform()
    field = driven.driver.find_element(By.CSS_SELECTOR, ".tab-bar__rename-input")
    time.sleep(0.1)  # the whole name is selected 10 ms after the input shows
    field.send_keys(typed + key)


def test_tabs_switch_and_rename(driven):
    assert driven.wait_js(NAMES, [["Project 1", True, False]], 20) == [["Project 1", True, False]]
    reply = driven.call("create_tab", {"name": "Second", "presetId": BLANK})
    assert reply["ok"]
    assert driven.wait_js(NAMES, [["Project 1", False, False], ["Second", True, False]])[1] == ["Second", True, False]
    # A never-saved tab that holds something is asked about before it closes.
    assert driven.call("create_node", {"input": {"title": "Kept", "x": 0, "y": 0}})["ok"]

    tab(driven, "Project 1").click()
    ids = tab_ids(driven)
    assert support.wait_for(lambda: driven.tabs_file()["activeTabId"] == ids["Project 1"])
    assert driven.wait_js(NAMES, lambda v: v[0][1])[0] == ["Project 1", True, False]

    with open(os.path.join(driven.projects, "tabs.json"), "rb") as f:
        before = f.read()
    for typed, key in (("Other", Keys.ESCAPE), ("   ", Keys.ENTER)):
        rename(driven, "Project 1", typed, key)
        assert driven.wait_js("return !!document.querySelector('.tab-bar__rename-input');", False) is False
        time.sleep(0.3)
        with open(os.path.join(driven.projects, "tabs.json"), "rb") as f:
            assert f.read() == before, "%r %r leaves tabs.json as it was" % (typed, key)
    rename(driven, "Project 1", "  Flows  ", Keys.ENTER)
    assert support.wait_for(lambda: driven.tabs_file()["tabs"][0]["name"] == "Flows")
    assert driven.wait_js(NAMES, lambda v: v[0][0] == "Flows")[0] == ["Flows", True, False]


def test_an_import_marks_the_tab_dirty_and_reaches_guests(driven):
    with open(FIXTURE) as f:
        graph = json.load(f)
    graph.update(nodes=graph["nodes"][:1], edges=[], regions=[])
    stream, events = driven.api.events()
    try:
        status, _ = driven.api.request("POST", "/api/import", json.dumps(graph))
        assert status == 204
        started = time.time()
        shown = driven.wait_js(NAMES, lambda v: v[0][2], 5)
        assert shown[0] == ["Flows", True, True] and time.time() - started < 1.5
        assert support.next_line(events) == '{"kind":"graph","action":"reloaded"}'
        # The page reloads, then tells session guests once.
        assert support.next_line(events) == '{"kind":"graph","action":"changed"}'
        assert support.next_line(events, 1.5) is None
    finally:
        stream.close()


def test_a_never_saved_tab_is_asked_about_before_its_database_goes(driven):
    ids = tab_ids(driven)
    second_db = os.path.join(driven.projects, ids["Second"] + ".db")
    assert os.path.exists(second_db)
    tab(driven, "Second").find_element(By.CSS_SELECTOR, ".tab-bar__close").click()
    assert support.wait_for(lambda: driven.tabs_file()["activeTabId"] == ids["Second"])
    text = driven.wait_js("return document.querySelector('[role=dialog]')?.textContent ?? null;", lambda v: bool(v))
    assert "“Second” has never been saved to a file." in text
    assert os.path.exists(second_db)
    support.dialog_button(driven, "Don’t Save").click()
    assert support.wait_for(lambda: list(tab_ids(driven)) == ["Flows"])
    assert support.wait_for(lambda: not os.path.exists(second_db))


def test_a_clean_saved_tab_closes_to_the_start_screen(driven):
    ids = tab_ids(driven)
    path = os.path.join(driven.root, "flows.tessarin")
    assert driven.call("save_graph_to_path", {"path": path})["ok"]
    assert driven.call("set_tab_dirty", {"id": ids["Flows"], "dirty": False})["ok"]
    assert driven.call("set_tab_save_path", {"id": ids["Flows"], "path": path})["ok"]
    assert driven.wait_js(NAMES, [["Flows", True, False]]) == [["Flows", True, False]]
    gone = os.path.join(driven.root, "gone.tessarin")
    recent = os.path.join(driven.projects, "recent.json")
    with open(recent, "w") as f:
        json.dump([{"name": "Gone", "path": gone}], f)

    tab(driven, "Flows").find_element(By.CSS_SELECTOR, ".tab-bar__close").click()
    rows = "return [...document.querySelectorAll('.start-screen__recent-row')].map((r) => r.textContent);"
    assert driven.wait_js(rows, ["Flows" + path, "GoneNot found"], 10) == ["Flows" + path, "GoneNot found"]
    assert os.path.exists(os.path.join(driven.projects, ids["Flows"] + ".db")), "its database is kept"
    assert [r["path"] for r in support.read_json(recent)] == [path, gone]
    assert driven.js("return document.querySelector('.start-screen__note').textContent;") == \
        "1 recent project could not be found (moved or deleted)."

    driven.driver.find_elements(By.CSS_SELECTOR, "[title='Remove from recents']")[1].click()
    assert support.wait_for(lambda: [r["path"] for r in support.read_json(recent)] == [path])
    driven.driver.find_element(By.CSS_SELECTOR, ".start-screen__recent-row").click()
    assert driven.wait_js(NAMES, lambda v: len(v) == 1, 10)[0][1] is True
    assert driven.tabs_file()["tabs"][0]["savePath"] == path


def test_saving_from_the_close_dialog_writes_the_file_then_closes(driven, answer_dialog):
    assert driven.call("create_tab", {"name": "Draft", "presetId": BLANK})["ok"]
    assert driven.wait_js(NAMES, lambda v: len(v) == 2 and v[1] == ["Draft", True, False])
    draft = tab_ids(driven)["Draft"]
    assert driven.call("create_node", {"input": {"title": "Draft card", "x": 0, "y": 0}})["ok"]
    tab(driven, "Draft").find_element(By.CSS_SELECTOR, ".tab-bar__close").click()
    save = support.dialog_button(driven, "Save As…")
    chosen = os.path.join(driven.root, "draft")
    answer_dialog("Save Graph", chosen)
    save.click()
    path = chosen + ".tessarin"
    assert support.wait_for(lambda: os.path.exists(path), 20), "the answer gets the graph extension"
    assert support.wait_for(lambda: draft not in tab_ids(driven).values(), 10)
    assert support.read_json(path)["version"] == 10
    assert os.path.exists(os.path.join(driven.projects, draft + ".db")), "a saved project keeps its database"
    recent = support.read_json(os.path.join(driven.projects, "recent.json"))
    assert recent[0] == {"name": "Draft", "path": path}


def test_an_unhandled_rejection_is_logged_naming_the_error(driven):
    log = os.path.join(driven.logs, "frontend.log")
    before = open(log).read() if os.path.exists(log) else ""
    driven.js("Promise.reject(new TypeError('e2e rejection'));")

    def added():
        text = open(log).read() if os.path.exists(log) else ""
        return [l for l in text[len(before):].splitlines() if "unhandledrejection: " in l]

    assert support.wait_for(lambda: added(), 10)
    lines = added()
    assert len(lines) == 1 and "unhandledrejection: TypeError: e2e rejection" in lines[0], lines
