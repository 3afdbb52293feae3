"""The side bar's node list of a large graph in the real window: only the rows near its scrolled
part are page elements, the wheel scrolls the list its whole length, and a row reached so opens
its node. One app start."""
import json
import os
import uuid

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin

COUNT = 1200
ROWS = "return [...document.querySelectorAll('.sidebar__list .node-list-item__title')].map((t) => t.textContent);"
LIST = "return document.querySelector('.sidebar__list');"
HEADING = "return document.querySelector('.detail-panel__title')?.textContent ?? null;"


def title(i):
    return "Row %04d" % i


def test_a_long_list_has_rows_near_its_scrolled_part_and_the_wheel_reaches_the_last(driven):
    assert driven.call("create_node", {"input": {"title": "Seed", "x": 0, "y": 0}})["ok"]
    status, body = driven.api.request("GET", "/api/graph")
    assert status == 200
    doc = json.loads(body)
    template = dict(doc["nodes"][0])
    # The list keeps the store's order, newest first: Row 0000 is the newest.
    nodes = [{**template, "id": str(uuid.UUID(int=1 + i)), "title": title(i), "x": i % 40 * 250.0,
              "y": i // 40 * 120.0, "dateAdded": "2025-01-01T00:00:00.%06dZ" % (COUNT - i)} for i in range(COUNT)]
    assert driven.api.request("POST", "/api/import", json.dumps({**doc, "nodes": nodes, "edges": [],
                                                                 "regions": []}))[0] == 204
    driven.driver.refresh()
    rows = driven.wait_js(ROWS, lambda v: bool(v) and v[0] == title(0), 60)
    assert title(COUNT - 1) not in rows and len(rows) < 200, len(rows)
    sizes = driven.js("const l = arguments[0]; return [l.scrollHeight, l.clientHeight];", driven.js(LIST))
    assert sizes[0] >= COUNT * 25, sizes

    # The wheel over the list, turn after turn, as a person scrolls to its end. WebKitWebDriver
    # delivers each wheel action's delta minus the previous one's, so the deltas are a running sum.
    total = 0
    for _ in range(40):
        total += 2000
        ActionChains(driven.driver).scroll_from_origin(ScrollOrigin.from_element(driven.js(LIST)), 0, total).perform()
        if title(COUNT - 1) in driven.js(ROWS):
            break
    rows = driven.wait_js(ROWS, lambda v: title(COUNT - 1) in v, 10)
    assert title(0) not in rows and len(rows) < 200, len(rows)
    # The list's whole length, its end on screen: the rows are where their spacers left room.
    last = driven.js("return [...document.querySelectorAll('.sidebar__list .node-list-item')].at(-1);")
    box = driven.js("const r = arguments[0].getBoundingClientRect(), l = arguments[1].getBoundingClientRect();"
                    "return [r.bottom, l.bottom];", last, driven.js(LIST))
    assert abs(box[0] - box[1]) <= 1, box
    # Two frames later the rows that joined are painted.
    driven.driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]));")
    driven.driver.save_screenshot(os.path.join(driven.root, "sidebar-list-end.png"))

    last.click()
    assert driven.wait_js(HEADING, lambda v: v == title(COUNT - 1), 10) == title(COUNT - 1)
