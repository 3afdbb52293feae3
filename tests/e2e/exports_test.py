"""The exports in the real window, read back by the programs that read them: titles a user or an
import may bring reach Graphviz (dot), Mermaid's own library and Python's csv whole; the CSV's
columns follow a preset that an import switched; the PNG at the far zoom levels shows the map the
first time. The cases run in order on one app start."""
import csv
import json
import math
import os
import shutil
import subprocess
import time
import uuid

import pytest

import support
from canvas_support import ZOOM, wheel

MACRO = "00000000-0000-0000-0000-000000000001"
SYSTEM = "00000000-0000-0000-0000-000000000002"
TOAST = "return document.querySelector('.save-toast')?.textContent ?? null;"
FIXED = ["id", "title", "description", "eventDate", "x", "y", "confidence", "impactMagnitude"]
MERMAID_JS = os.path.join(os.path.dirname(__file__), "..", "..", "web", "node_modules", "mermaid", "dist",
                          "mermaid.min.js")

HOSTILE = [
    'Say "hi"',
    "C:\\new\\table",
    "ends in a backslash \\",
    "line one\nline two",
    "a &amp; b",
    "&lt;b&gt; and &#35;",
    "<b>bold</b> & <i>x</i>",
    "<script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    "{braces} [brackets] (round)",
    "a; b -> c --> d",
    "#35; #quot; # and ##",
    "style a: #fff;",
    "%%{init: {'theme': 'forest'}}%% directive",
    "`ticks` and <f1> mid|<f2> right",
    "emoji 😀 👍🏽 🏳️‍🌈",
    "עברית مرحبا",
    "combining e\u0301 a\u0308 n\u0303",
    "",
    "long " + "x" * 4995,
    "=1+1",
    '=HYPERLINK("http://127.0.0.1/","click")',
    "+SUM(A1)",
    "-1+2",
    "@cmd",
    "\tafter a tab",
    "\rafter a return",
    "-2.5",
]
# Ids an import may bring, beside generated ones.
ODD_IDS = ["node one", "end", "a;b"]


def label_of(title):
    return title.strip() or "Untitled node"


def csv_title(title):
    """A title as the CSV gives it back: text a spreadsheet would run as a formula behind an apostrophe."""
    number = title.lstrip("+-").replace(".", "", 1).isdigit()
    return "'" + title if title[:1] in ("=", "+", "-", "@", "\t", "\r") and not number else title


@pytest.fixture(scope="module")
def folder(driven):
    path = os.path.join(driven.root, "files")
    os.makedirs(path, exist_ok=True)
    return path


def wait_toast(driven, text):
    assert driven.wait_js(TOAST, text, 20) == text


def menu(driven, item):
    support.menu_item(driven.driver, "File", item).click()


def template(driven, preset):
    """A new tab on the preset holding one node, and the stored graph document of it."""
    assert driven.wait_js("return !!document.querySelector('.tab-bar');", True, 20)
    assert driven.call("create_tab", {"name": "Exports", "presetId": preset})["ok"]
    assert driven.call("create_node", {"input": {"title": "template", "x": 0, "y": 0}})["ok"]
    return api_graph(driven)


def api_graph(driven):
    """The stored graph, once the app's local API listens."""
    def answered():
        try:
            return driven.api.request("GET", "/api/stats")[0] == 200
        except OSError:
            return False
    assert support.wait_for(answered, 20)
    return driven.api.graph()


def edge(source, target):
    return {"id": str(uuid.uuid4()), "sourceId": source, "targetId": target, "sourceHandle": "right",
            "targetHandle": "left", "paramValues": [], "waypoints": None, "externalId": None, "label": None,
            "color": None}


def hostile_doc(doc):
    base = dict(doc["nodes"][0], links=[], media=[], paramValues=[])
    ids = ODD_IDS + [str(uuid.uuid4()) for _ in HOSTILE[len(ODD_IDS):]]
    nodes = [{**base, "id": i, "title": t, "x": 260.0 * (k % 6), "y": 160.0 * (k // 6)}
             for k, (i, t) in enumerate(zip(ids, HOSTILE))]
    edges = [edge(ids[k], ids[k + 1]) for k in range(len(ids) - 1)] + [edge("a;b", "node one")]
    return {**doc, "nodes": nodes, "edges": edges, "regions": []}


def exported_text(driven, item, done, nodes):
    """The clipboard after the menu item, once the window holds the whole imported graph."""
    for _ in range(20):
        menu(driven, item)
        wait_toast(driven, done)
        reply = driven.call("shell:clipboard_read_text")
        assert reply["ok"], reply
        if reply["value"].count("\n") >= nodes:
            return reply["value"]
        time.sleep(0.5)
    raise AssertionError("the window never held the imported graph")


def drawn_dot(text):
    """The labels dot draws, by node name, and the number of edges, read from its canonical form."""
    canon = subprocess.run(["dot", "-Tcanon"], input=text.encode(), capture_output=True, check=True).stdout
    drawn = json.loads(subprocess.run(["dot", "-Tjson"], input=canon, capture_output=True, check=True).stdout)
    labels = {o["name"]: "\n".join(op["text"] for op in o.get("_ldraw_", []) if op["op"] == "T")
              for o in drawn["objects"]}
    return labels, len(drawn.get("edges", []))


# Renders a Mermaid text with Mermaid's own library in a page element and reads back what it drew.
RENDER = """
const [text, done] = [arguments[0], arguments[arguments.length - 1]];
mermaid.initialize({startOnLoad: false, securityLevel: 'strict', maxTextSize: 1e6});
const host = document.createElement('div');
host.style.cssText = 'position: fixed; left: 0; top: 0; width: 4000px; opacity: 0';
document.body.appendChild(host);
mermaid.render('export-check', text, host).then(({svg}) => {
  host.innerHTML = svg;
  const label = (g) => [...g.querySelectorAll('.nodeLabel')].map((l) => l.textContent).join('\\n');
  const nodes = [...host.querySelectorAll('g.node')].map((g) => [/flowchart-(n[0-9]+)-/.exec(g.id)[1], label(g)]);
  const edges = [...host.querySelectorAll('path.flowchart-link')].map((p) => p.id);
  const scripts = host.querySelectorAll('script, img, b, i').length;
  host.remove();
  done({nodes, edges, scripts});
}, (e) => { host.remove(); done({error: String(e && e.message || e)}); });
"""


def test_hostile_titles_and_ids_reach_dot_and_mermaid_whole(driven):
    doc = hostile_doc(template(driven, MACRO))
    assert driven.api.request("POST", "/api/import", json.dumps(doc))[0] == 204
    want = {n["id"]: label_of(n["title"]) for n in doc["nodes"]}

    dot = exported_text(driven, "Copy as DOT (Graphviz)", "DOT graph copied to clipboard", len(want))
    labels, edges = drawn_dot(dot)
    assert labels == want
    assert edges == len(doc["edges"])

    text = exported_text(driven, "Copy as Mermaid", "Mermaid diagram copied to clipboard", len(want))
    # The library's bundle, run as the body of a page script: its module object is a local there.
    with open(MERMAID_JS) as f:
        driven.js(f.read().replace('globalThis["mermaid"] = globalThis.__esbuild_esm_mermaid_nm',
                                   'window.mermaid = __esbuild_esm_mermaid_nm'))
    drawn = driven.driver.execute_async_script(RENDER, text)
    assert "error" not in drawn, drawn
    by_id = dict(drawn["nodes"])
    assert sorted(by_id.values()) == sorted(want.values())
    assert len(drawn["nodes"]) == len(doc["nodes"]) and drawn["scripts"] == 0
    # Each drawn edge joins the labels its stored edge joins.
    ends = sorted(tuple(by_id[i] for i in e.split("_")[1:3]) for e in drawn["edges"])
    assert ends == sorted((want[e["sourceId"]], want[e["targetId"]]) for e in doc["edges"])


def export_csv(driven, folder, answer_dialog, name):
    answer_dialog("Export CSV (writes a -nodes and -edges file)", os.path.join(folder, name))
    menu(driven, "Export as CSV…")
    wait_toast(driven, "Exported %s.csv + %s-edges.csv" % (name, name))
    with open(os.path.join(folder, name + ".csv"), newline="") as f:
        return list(csv.reader(f))


def test_the_csv_gives_formulas_back_as_text_and_every_other_title_exactly(driven, folder, answer_dialog):
    rows = export_csv(driven, folder, answer_dialog, "hostile")
    titles = {r[0]: r[1] for r in rows[1:]}
    stored = {n["id"]: n["title"] for n in driven.api.graph()["nodes"]}
    assert titles == {i: csv_title(t) for i, t in stored.items()}
    assert all(len(r) == len(rows[0]) for r in rows)


def test_the_csv_columns_follow_a_preset_that_an_import_switched(driven, folder, answer_dialog):
    system = template(driven, SYSTEM)
    macro = template(driven, MACRO)
    names = lambda doc: [d["displayName"] for d in doc["settings"]["paramDefs"]]
    assert names(macro) != names(system)
    # The node made through the bridge reaches the window with a reload.
    driven.driver.refresh()
    titles = "return [...document.querySelectorAll('.node-card__title')].map((t) => t.textContent);"
    assert driven.wait_js(titles, ["template"], 20) == ["template"]
    assert export_csv(driven, folder, answer_dialog, "macro")[0] == FIXED + names(macro)

    assert driven.api.request("POST", "/api/import", json.dumps({**macro, "settings": system["settings"]}))[0] == 204
    status, body = driven.api.request("GET", "/api/settings")
    assert status == 200
    assert [d["displayName"] for d in json.loads(body)["paramDefs"]] == names(system)
    # The window's reload after the import is not awaited; each try writes a file of its own.
    header = None
    for attempt in range(5):
        header = export_csv(driven, folder, answer_dialog, "after-import-%d" % attempt)[0]
        if header == FIXED + names(system):
            break
        time.sleep(0.5)
    assert header == FIXED + names(system)


def big_doc(doc, columns=20, rows=15):
    """300 cards in rows, each joined to its right neighbour."""
    base = dict(doc["nodes"][0], links=[], media=[], paramValues=[])
    colours = ["#388bfd", "#3fb950", "#d29922", "#bc8cff", "#f78166", None]
    ids = [[str(uuid.UUID(int=1 + r * columns + c)) for c in range(columns)] for r in range(rows)]
    nodes = [{**base, "id": ids[r][c], "title": "Card %03d" % (1 + r * columns + c), "x": c * 260.0, "y": r * 140.0,
              "color": colours[(r * columns + c) % len(colours)]} for r in range(rows) for c in range(columns)]
    edges = [edge(ids[r][c], ids[r][c + 1]) for r in range(rows) for c in range(columns - 1)]
    return {**doc, "nodes": nodes, "edges": edges, "regions": []}


LAYER = ("const c = document.querySelector('canvas.compact-layer');"
         "return c ? {cards: Number(c.dataset.cards ?? 0), shown: c.style.display !== 'none'} : null;")
# The canvas's box in the window, and the boxes the export leaves out, relative to it.
BOXES = """
const root = document.querySelector('.graph-canvas').getBoundingClientRect();
const box = (r) => [r.left - root.left, r.top - root.top, r.width, r.height].map(Math.round);
return {root: [root.left, root.top, root.width, root.height].map(Math.round),
        out: [...document.querySelectorAll('.react-flow__controls, .react-flow__minimap')]
          .map((e) => box(e.getBoundingClientRect()))};
"""


class Picture:
    """A PNG's pixels read with ImageMagick: which are drawn, that is clearly off the background."""

    def __init__(self, path, crop=None):
        source = [path] + (["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"] if crop else [])
        size = subprocess.run(["convert", *source, "-format", "%w %h", "info:"], capture_output=True, text=True,
                              check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        data = subprocess.run(["convert", *source, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.drawn = bytearray(max(abs(data[i] - 0x17), abs(data[i + 1] - 0x17), abs(data[i + 2] - 0x17)) > 40
                               for i in range(0, len(data), 3))

    def leave_out(self, boxes):
        for x, y, w, h in boxes:
            for row in range(max(y, 0), min(y + h, self.height)):
                start = row * self.width + max(x, 0)
                end = row * self.width + min(x + w, self.width)
                self.drawn[start:end] = bytes(max(end - start, 0))

    def count(self):
        return sum(self.drawn)


def zoom_to(driven, zoom):
    """The wheel over the canvas until the view's zoom is the one asked for (2 ** (-deltaY / 500) a turn)."""
    for _ in range(6):
        now = driven.js(ZOOM)
        if abs(now - zoom) < 0.002:
            return
        wheel(driven, int(round(-500 * math.log2(zoom / now))))
        driven.wait_js(ZOOM, lambda z, before=now: z != before, 10)
        time.sleep(0.3)
    assert abs(driven.js(ZOOM) - zoom) < 0.002


def steady_picture(driven, path, crop):
    """The canvas as shown once the drawn layer has been painted again after the zoom came to rest:
    screenshots until two in a row agree, however long the repaint takes on a busy machine."""
    before = None
    for _ in range(10):
        time.sleep(0.5)
        driven.driver.save_screenshot(path)
        now = Picture(path, crop)
        if before is not None and now.drawn == before.drawn:
            break
        before = now
    return now


@pytest.mark.parametrize("zoom", [0.1, 0.15, 1])
def test_the_png_export_shows_the_map_the_first_time_at_every_zoom(driven, folder, answer_dialog, zoom):
    if zoom == 0.1:
        assert driven.api.request("POST", "/api/import", json.dumps(big_doc(template(driven, MACRO))))[0] == 204
        driven.driver.refresh()
        assert driven.wait_js(LAYER, lambda v: v is not None and v["cards"] > 0, 30)
    zoom_to(driven, zoom)
    if zoom < 0.2:
        assert driven.wait_js(LAYER, lambda v: v is not None and v["shown"] and v["cards"] > 50, 20)
    boxes = driven.js(BOXES)
    shot_path = os.path.join(driven.root, "shown-%s.png" % zoom)
    shown = steady_picture(driven, shot_path, boxes["root"])
    name = "zoom-%s" % zoom
    answer_dialog("Export PNG", os.path.join(folder, name))
    menu(driven, "Export as PNG…")
    wait_toast(driven, "Exported %s.png" % name)
    exported = Picture(os.path.join(folder, name + ".png"))
    assert (exported.width, exported.height) == (shown.width, shown.height)
    exported.leave_out(boxes["out"])
    shown.leave_out(boxes["out"])
    drawn, want = exported.count(), shown.count()
    differ = sum(a != b for a, b in zip(exported.drawn, shown.drawn))
    shutil.copy(os.path.join(folder, name + ".png"), os.path.join(driven.root, "exported-%s.png" % zoom))
    assert want > 0.002 * shown.width * shown.height, "the window shows the map"
    # Within a few percent: the drawn layer's thin lines and label boxes are smoothed a little
    # differently in the picture than on screen.
    assert abs(drawn - want) <= 0.1 * want, (drawn, want)
    assert differ <= 0.1 * want, (differ, want)
