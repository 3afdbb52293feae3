"""A map of 10,000 cards and about 20,000 edges in the real window, where a change of thousands of
records is shown once the canvas has made what it draws for it: auto layout and its undo each end
with the view fitted to the cards where they are stored, not where they were. The graph is made
through the local API's batch routes. The cases run in order on one app start."""
import json

import support

CARDS, COLUMNS = 10000, 100
STAT = support.MENUBAR_STAT
# The view: the viewport's translation and zoom, and the pane's size.
VIEW = ("const m = /translate\\(([-0-9.e]+)px, ([-0-9.e]+)px\\) scale\\(([0-9.e-]+)\\)/"
        ".exec(document.querySelector('.react-flow__viewport').style.transform);"
        "const r = document.querySelector('.react-flow__pane').getBoundingClientRect();"
        "return m ? [Number(m[1]), Number(m[2]), Number(m[3]), r.width, r.height] : null;")


def request(api, method, path, body=None):
    status, answer = api.request(method, path, None if body is None else json.dumps(body))
    assert 200 <= status < 300, (method, path, status, answer[:300])
    return json.loads(answer) if answer else None


def make_grid(api):
    body = [{"title": "Card %d" % i, "x": (i % COLUMNS) * 260, "y": i // COLUMNS * 140} for i in range(CARDS)]
    ids = [n["id"] for n in request(api, "POST", "/api/nodes/batch", body)]
    pairs = [(i, i + 1) for i in range(CARDS) if (i + 1) % COLUMNS] + \
        [(i, i + COLUMNS) for i in range(CARDS - COLUMNS)]
    edges = [{"sourceId": ids[a], "targetId": ids[b]} for a, b in pairs]
    for first in range(0, len(edges), 2000):
        request(api, "POST", "/api/edges/batch", edges[first:first + 2000])


def fitted_to(driven, stored):
    """Whether the view is centred on the stored cards (a fit centres them; the least zoom may not hold them all)."""
    view = driven.js(VIEW)
    if not view:
        return False
    tx, ty, zoom, width, height = view
    xs = [x for x, _ in stored.values()]
    ys = [y for _, y in stored.values()]
    centre = ((width / 2 - tx) / zoom, (height / 2 - ty) / zoom)
    return all(abs(c - (min(v) + max(v)) / 2) < 0.05 * (max(v) - min(v)) + 300 for c, v in zip(centre, (xs, ys)))


def test_auto_layout_and_its_undo_fit_the_view_to_the_cards_where_they_are_stored(driven):
    before = support.open_made_map(driven, make_grid, CARDS, 90)

    support.menu_item(driven.driver, "Edit", "Auto Layout ↕").click()
    assert driven.wait_js(STAT, lambda s: "↩ 1" in s, 120)
    laid = support.stored_places(driven)
    assert sum(laid[i] != before[i] for i in laid) > CARDS * 0.9
    assert support.wait_for(lambda: fitted_to(driven, laid), 30, 0.5), driven.js(VIEW)

    support.press_ctrl(driven, "z")
    assert support.wait_for(lambda: support.stored_places(driven) == before, 120, 1)
    assert support.wait_for(lambda: fitted_to(driven, before), 30, 0.5), driven.js(VIEW)
