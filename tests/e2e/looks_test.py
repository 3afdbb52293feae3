"""Card and edge looks in the real window, read off the page and kept as screenshots: a card's
kind badge and date share one header line, a note card of several Markdown blocks shows its text
whole beside its scroll bar, and an edge's label follows its path when "r" switches the routing.
The cases run in order on one app start."""
import json
import os

from selenium.webdriver.common.by import By

import support
from canvas_support import keys
from styles_test import node

SECTOR = "nd-sector"
NOTE = "\n".join([
    "# Rates plan",
    "Rates rise when inflation runs above the target for longer than a quarter.",
    "- first, the review of the inflation outlook",
    "- then the vote",
    "> A quoted line that runs on past the width of the card",
    "```",
    "rate = base + spread(inflation, target)",
    "```",
    "Last paragraph after the code.",
])
GRAPH = {
    "version": 10, "exportedAt": "2025-03-01T09:30:00+00:00",
    "settings": {"presetName": "Looks", "edgeParamDefs": [], "paramDefs": [{
        "id": SECTOR, "presetId": "p", "displayName": "Sector", "paramType": "select_color", "defaultValue": None,
        "drivesColor": True, "showOnCardDefault": False, "sortOrder": 0, "options": [{
            "id": "o-mon", "paramDefId": SECTOR, "valueSlug": "monetary", "label": "Monetary policy",
            "color": "#4ea1d3", "sortOrder": 0}]}]},
    "nodes": [
        node("n-rates", "standard", "Rates", 0, 0, eventDate="2024-05-01", isExpandPinned=True,
             paramValues=[{"id": "pv-rates", "nodeId": "n-rates", "paramDefId": SECTOR, "value": "monetary",
                          "isEnabled": True, "showOnCard": False}]),
        node("n-note", "note", "Plan", 300, 0, description=NOTE),
        node("n-left", "standard", "Cause", 0, 300),
        node("n-right", "standard", "Effect", 520, 420),
    ],
    "edges": [{"id": "e-1", "sourceId": "n-left", "targetId": "n-right", "sourceHandle": "right",
               "targetHandle": "left", "paramValues": [], "externalId": None, "label": "raises", "color": None,
               "waypoints": [{"x": 300, "y": 260}, {"x": 380, "y": 520}]}],
    "regions": [],
    "bookmarks": json.dumps([{"id": "b-1", "name": "Look", "x": 60, "y": 60, "zoom": 1}]),
    "graphNotes": "",
}

CARD = '.react-flow__node[data-id="%s"]'


def shot(driven, name):
    path = os.path.join(driven.root, name + ".png")
    driven.driver.save_screenshot(path)
    return path


def test_the_graph_is_shown_at_zoom_1(driven):
    assert driven.wait_js("return !!document.querySelector('.tab-bar');", True, 20)
    assert driven.api.request("POST", "/api/import", json.dumps(GRAPH))[0] == 204
    driven.driver.refresh()
    assert driven.wait_js("return document.querySelectorAll('.node-card').length;", 4, 20) == 4
    wanted = "translate(60px, 60px) scale(1)"
    for _ in range(5):
        driven.driver.find_element(By.CSS_SELECTOR, ".bookmark-chip__name").click()
        if driven.wait_js("return document.querySelector('.react-flow__viewport').style.transform;", wanted, 4) \
                == wanted:
            break
    assert driven.js("return document.querySelector('.react-flow__viewport').style.transform;") == wanted


HEADER = """
const card = document.querySelector(arguments[0]);
const rect = (el) => { const r = el.getBoundingClientRect(); return {l: r.left, t: r.top, r: r.right, b: r.bottom}; };
const badge = card.querySelector('.node-card__badge'), date = card.querySelector('.node-card__date');
const range = document.createRange();
range.selectNodeContents(date);
return {badge: rect(badge), date: rect(date), dateLines: range.getClientRects().length, text: date.textContent,
        card: rect(card.querySelector('.node-card')), lineHeight: parseFloat(getComputedStyle(date).lineHeight) || 13};
"""


def test_a_badge_and_the_date_share_one_header_line(driven):
    got = driven.js(HEADER, CARD % "n-rates")
    shot(driven, "badge-card")
    assert got["text"] == "2024-05-01"
    assert got["dateLines"] == 1, "the date wraps: %r" % got
    assert got["date"]["b"] - got["date"]["t"] < 2 * got["lineHeight"], got
    assert abs(got["date"]["t"] - got["badge"]["t"]) < 4, "badge and date on one line: %r" % got
    assert got["date"]["r"] <= got["card"]["r"], got


NOTE_BODY = """
const body = document.querySelector(arguments[0] + ' .node-card__note-body');
const md = body.querySelector('.md');
const blocks = [...md.children].map((c) => c.getBoundingClientRect());
const gaps = blocks.slice(1).map((b, i) => b.top - blocks[i].bottom);
// Every text run's right end, against the width the scroll bar leaves.
const box = body.getBoundingClientRect();
const inner = box.left + body.clientLeft + body.clientWidth - parseFloat(getComputedStyle(body).paddingRight);
const walker = document.createTreeWalker(md, NodeFilter.SHOW_TEXT);
let right = 0;
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  const range = document.createRange();
  range.selectNodeContents(n);
  for (const r of range.getClientRects()) right = Math.max(right, r.right);
}
const cut = [...md.querySelectorAll('*')].filter((e) => e.scrollWidth > e.clientWidth + 1 &&
  getComputedStyle(e).overflowX !== 'visible').map((e) => e.className || e.tagName);
return {scrolls: body.scrollHeight > body.clientHeight, scrollBar: body.offsetWidth - body.clientWidth,
        overflowX: body.scrollWidth - body.clientWidth, right, inner, gaps, cut};
"""


def test_a_note_card_of_several_blocks_shows_its_text_beside_the_scroll_bar(driven):
    got = driven.js(NOTE_BODY, CARD % "n-note")
    shot(driven, "note-card")
    assert got["scrolls"], "the fixture's note is taller than its card: %r" % got
    assert got["overflowX"] <= 1, "a line's tail is cut: %r" % got
    assert got["cut"] == [], got
    assert got["right"] <= got["inner"] + 0.5, "text under the scroll bar: %r" % got
    assert min(got["gaps"]) >= 4, "blocks cramped together: %r" % got


LABEL_ON_PATH = """
const path = document.querySelector('.react-flow__edge[data-id="e-1"] .edge-line, [data-id="e-1"] .edge-line')
  ?? [...document.querySelectorAll('.edge-line')][0];
const label = document.querySelector('.edge-label[data-edge-id="e-1"]').getBoundingClientRect();
const at = {x: label.left + label.width / 2, y: label.top + label.height / 2};
const ctm = path.getScreenCTM();
const length = path.getTotalLength();
let best = Infinity;
for (let i = 0; i <= 2000; i++) {
  const p = path.getPointAtLength(length * i / 2000).matrixTransform(ctm);
  best = Math.min(best, Math.hypot(p.x - at.x, p.y - at.y));
}
return {distance: best, d: path.getAttribute('d')};
"""


def routing(driven):
    reply = driven.call("get_app_setting", {"key": "edge_routing_mode"})
    assert reply["ok"]
    return reply["value"] or "waypoints"


def test_an_edge_label_follows_its_path_when_r_switches_the_routing(driven):
    driven.js("document.querySelector('.react-flow__pane').dispatchEvent(new MouseEvent('click', {bubbles: true}));")
    mode = routing(driven)
    seen = []
    for _ in range(3):
        keys(driven, "r")
        assert support.wait_for(lambda: routing(driven) != mode, 5)
        mode = routing(driven)
        seen.append(mode)
        # The waypoints mode's label sits on the chord between its middle waypoints, beside its curve.
        if mode != "waypoints":
            got = driven.wait_js(LABEL_ON_PATH, lambda v: v["distance"] < 2, 5)
            assert got["distance"] < 2, "%s: the label lies %.1f px off its path %s" % (mode, got["distance"], got["d"])
        shot(driven, "edge-" + mode)
    assert sorted(seen) == ["bezier", "orthogonal", "waypoints"], seen
