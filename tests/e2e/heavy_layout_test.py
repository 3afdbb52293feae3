"""Auto layout of a map of 2,000 cards and 4,000 edges in the real window: it runs in a worker of
its own while the window answers clicks, stores every position, and undo and redo move every card
back and forth as one step each. The graph is made through the local API's batch routes; the
stored state is read back through GET /api/graph. The cases run in order on one app start."""
import json

from selenium.webdriver.common.action_chains import ActionChains

import support

CARDS, COLUMNS = 2000, 50
STAT = support.MENUBAR_STAT
STATS_OPEN = "return !!document.querySelector('.sidebar__stats .stats-row');"
# When the page handled a click on the Graph Stats toggle, and when the undo step appeared.
STATS_TOGGLE = ("return [...document.querySelectorAll('.sidebar__stats-toggle')]"
                ".find((b) => b.textContent === 'Graph Stats');")
WATCH = """
window.__seen = {};
const stat = document.querySelector('.menubar__stat');
new MutationObserver(() => {
  if (window.__seen.step === undefined && stat.textContent.includes('↩ 1')) window.__seen.step = performance.now();
}).observe(stat, {subtree: true, childList: true, characterData: true});
document.addEventListener('click', (e) => {
  const toggle = e.target.closest('.sidebar__stats-toggle');
  if (toggle && toggle.textContent === 'Graph Stats') window.__seen.click = performance.now();
}, true);
document.addEventListener('mousedown', (e) => {
  if (e.target.closest('.menu-dropdown__item')) window.__seen.menu = performance.now();
}, true);
"""

def make_grid(api):
    """Cards on a grid, each joined to its right and lower neighbours, and to cards further on until
    there are twice as many edges as cards."""
    body = [{"title": "Card %d" % i, "x": (i % COLUMNS) * 260, "y": i // COLUMNS * 140} for i in range(CARDS)]
    status, answer = api.request("POST", "/api/nodes/batch", json.dumps(body))
    assert status == 201, answer[:300]
    ids = [n["id"] for n in json.loads(answer)]
    pairs = [(i, i + 1) for i in range(CARDS) if (i + 1) % COLUMNS] + \
        [(i, i + COLUMNS) for i in range(CARDS - COLUMNS)]
    pairs += [(i % CARDS, (i * 7 + 3) % CARDS) for i in range(2 * CARDS - len(pairs))]
    body = [{"sourceId": ids[a], "targetId": ids[b], "sourceHandle": "right", "targetHandle": "left"}
            for a, b in pairs]
    status, answer = api.request("POST", "/api/edges/batch", json.dumps(body))
    assert status == 201, answer[:300]


def test_auto_layout_runs_off_the_page_while_it_answers_clicks_and_stores_one_step(driven):
    before = support.open_made_map(driven, make_grid, CARDS)
    driven.js(WATCH)
    # One action: the menu's click, then at once a click on the Graph Stats toggle.
    toggle = driven.js(STATS_TOGGLE)
    item = support.menu_item(driven.driver, "Edit", "Auto Layout ↕")
    ActionChains(driven.driver).click(item).move_to_element(toggle).click().perform()
    assert driven.wait_js(STATS_OPEN, True, 10)
    assert driven.wait_js(STAT, lambda s: "↩ 1" in s, 120)
    seen = driven.js("return window.__seen;")
    # The page answered the click while the layout ran, or, where the layout was done first, soon
    # after the menu's click: a layout on the page's own thread would hold the click until its end.
    assert seen["menu"] < seen["click"], seen
    assert seen["click"] < seen["step"] or seen["click"] - seen["menu"] < 2000, seen

    laid = support.stored_places(driven)
    assert set(laid) == set(before)
    moved = [i for i in laid if laid[i] != before[i]]
    assert len(moved) > CARDS * 0.9
    # The drawing's bounding box starts at (0, 0) and no two cards share a place.
    assert min(x for x, _ in laid.values()) == 0 and min(y for _, y in laid.values()) == 0
    assert len(set(laid.values())) == CARDS

    support.press_ctrl(driven, "z")
    assert support.wait_for(lambda: support.stored_places(driven) == before, 120, 1)
    assert driven.wait_js(STAT, lambda s: "↩" not in s, 30)
    support.press_ctrl(driven, "y")
    assert support.wait_for(lambda: support.stored_places(driven) == laid, 120, 1)
    assert driven.wait_js(STAT, lambda s: "↩ 1" in s, 30)
