"""Keys, the in-app clipboard and the card menu in the real window: copy and paste of a card,
the card menu's entries, deleting a three-card selection from it with one undo, a trace
started from it, and locking a minimised region from its menu. The cases run in order on one
app start."""
import os

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support
import regions_test
from actions_test import card, load, select_two, stored

MENU = "return [...document.querySelectorAll('.canvas-context-menu .context-menu-item')].map((e) => e.textContent);"
# Presses a menu entry from the page: after a right-click WebDriver keeps the right button down.
PRESS = ("const item = [...document.querySelectorAll('.canvas-context-menu .context-menu-item')]"
         ".find((e) => e.textContent === arguments[0]); if (item) item.click(); return !!item;")
TRACE = "const t = document.querySelector('[role=region][aria-label=\"Impact trace\"]'); return t ? t.textContent : null;"


def shown(driven, *node_ids):
    """Waits until the cards are measured and drawn: the canvas hides a card until then."""
    script = ("return arguments[0].every((id) => { const el = document.querySelector("
              "`.react-flow__node[data-id=\"${id}\"]`); return el && getComputedStyle(el).visibility === 'visible'"
              " && el.getBoundingClientRect().width > 0; });")
    assert driven.wait_js(script, True, 10, list(node_ids))


def keys(driven, *chord):
    """Ctrl with the given keys, sent to the page."""
    chain = ActionChains(driven.driver).key_down(Keys.CONTROL)
    for k in chord:
        chain.send_keys(k).pause(0.2)
    chain.key_up(Keys.CONTROL).perform()


def titled(driven, title):
    return [(n["x"], n["y"]) for n in stored(driven)["nodes"] if n["title"] == title]


def right_click(driven, node_id):
    ActionChains(driven.driver).context_click(card(driven, node_id)).perform()
    ActionChains(driven.driver).reset_actions()
    return driven.wait_js(MENU, lambda v: len(v) > 0, 5)


def test_ctrl_c_and_two_ctrl_v_add_two_copies_40_off_and_one_undo_takes_one(driven):
    load(driven, [("p", "P", 10, 20)])
    shown(driven, "p")
    ActionChains(driven.driver).move_to_element(card(driven, "p")).pause(0.3).click().pause(0.3).perform()
    keys(driven, "c")
    keys(driven, "v")
    assert support.wait_for(lambda: len(titled(driven, "P")) == 2, 10)
    keys(driven, "v")
    assert support.wait_for(lambda: sorted(titled(driven, "P")) == [(10, 20), (50, 60), (50, 60)], 10), \
        titled(driven, "P")
    keys(driven, "z")
    assert support.wait_for(lambda: sorted(titled(driven, "P")) == [(10, 20), (50, 60)], 10), titled(driven, "P")


def test_the_card_menu_lists_its_entries_and_deletes_a_three_card_selection_in_one_undo_step(driven):
    load(driven, [("a", "Alpha", 0, 0), ("b", "Beta", 300, 0), ("c", "Gamma", 600, 0), ("d", "Delta", 0, 300)],
         [("ab", "a", "b"), ("cd", "c", "d")])
    shown(driven, "a", "b", "c", "d")
    assert right_click(driven, "d") == ["Select Connected", "Trace impact (downstream)", "Trace causes (upstream)",
                                        "Bring to Front", "Send to Back", "Duplicate", "Delete"]
    assert driven.js("return document.querySelectorAll('.canvas-context-menu .context-menu-separator').length;") == 2
    driven.driver.save_screenshot(os.path.join(driven.root, "keys-card-menu.png"))
    # A click on the layer closes the menu.
    driven.js("document.querySelector('.context-menu-overlay').click();")
    assert driven.wait_js(MENU, []) == []

    select_two(driven, "a", "b")
    ActionChains(driven.driver).key_down(Keys.CONTROL).move_to_element(card(driven, "c")).pause(0.3).click() \
        .key_up(Keys.CONTROL).pause(0.3).perform()
    assert driven.wait_js("return document.querySelectorAll('.node-card--selected').length;", 3) == 3
    assert right_click(driven, "b")[-2:] == ["Duplicate (3)", "Delete (3)"]
    assert driven.js(PRESS, "Delete (3)")
    assert support.wait_for(lambda: [n["id"] for n in stored(driven)["nodes"]] == ["d"], 10), stored(driven)
    assert stored(driven)["edges"] == []
    keys(driven, "z")
    assert support.wait_for(lambda: sorted(n["id"] for n in stored(driven)["nodes"]) == ["a", "b", "c", "d"], 10)
    assert sorted(e["id"] for e in stored(driven)["edges"]) == ["ab", "cd"]


def test_a_trace_from_the_card_menu_shows_recomputes_upstream_and_ends_with_its_seed(driven):
    load(driven, [("a", "Alpha", 0, 0), ("b", "Beta", 300, 0), ("c", "Gamma", 600, 0)],
         [("ab", "a", "b"), ("bc", "b", "c")])
    shown(driven, "a", "b", "c")
    right_click(driven, "b")
    assert driven.js(PRESS, "Trace impact (downstream)")
    text = driven.wait_js(TRACE, lambda t: t and "affects" in t, 10)
    assert "Beta" in text and "This node affects 1 node, up to 1 hop away." in text, text
    driven.js("[...document.querySelectorAll('.trace-control button')].find((b) => b.textContent.includes('Upstream'))"
              ".click();")
    assert "This node depends on 1 node" in driven.wait_js(TRACE, lambda t: t and "depends on" in t, 10)
    driven.driver.save_screenshot(os.path.join(driven.root, "keys-trace.png"))
    # The Delete key on the selected seed.
    ActionChains(driven.driver).move_to_element(card(driven, "b")).pause(0.3).click().pause(0.3) \
        .send_keys(Keys.DELETE).perform()
    assert support.wait_for(lambda: "b" not in [n["id"] for n in stored(driven)["nodes"]], 10)
    assert driven.wait_js(TRACE, None, 10) is None


def test_locking_a_minimised_region_from_its_menu_expands_it_first(driven):
    regions_test.load(driven, [("a", "Alpha", 60, 80)], [(("r", "Box", 0, 0, 400, 300), {"minimized": True})])
    region = driven.driver.find_element(By.CSS_SELECTOR, '.react-flow__node[data-id="r"]')
    ActionChains(driven.driver).context_click(region).perform()
    ActionChains(driven.driver).reset_actions()
    assert driven.wait_js(MENU, lambda v: len(v) > 0, 5)[1:3] == ["Lock Regionexpands first", "Expand"]
    assert driven.js(PRESS, "Lock Regionexpands first")
    assert support.wait_for(lambda: (regions_test.stored(driven)["r"]["isLocked"],
                                     regions_test.stored(driven)["r"]["isMinimized"]) == (True, False), 10), \
        regions_test.stored(driven)["r"]
