"""File and link drops in the real window. Xvfb cannot make a desktop drag, so files come through
the automation-only shell operation "shell:automation_drag", which runs the shell's own drag steps
at widget coordinates; links come as a DragEvent made in the page. One app start for the module,
and a second one under GDK_SCALE=2."""
import os

import pytest

import support
from canvas_support import card, graph, rect, reload_page
from conftest import Driven
from media_test import write_png

OVERLAY = "return document.querySelector('.canvas-drop-overlay')?.textContent ?? null;"
LABEL = "Drop image, video, or audio to add"


def pictures(driven, *names):
    folder = os.path.join(driven.root, "files")
    os.makedirs(folder, exist_ok=True)
    for name in names:
        write_png(os.path.join(folder, name), 8, 8)
    return [os.path.join(folder, name) for name in names]


def drag(driven, stage, paths, x, y):
    reply = driven.call("shell:automation_drag", {"stage": stage, "paths": paths, "x": int(x), "y": int(y)})
    assert reply == {"ok": True, "value": None}, reply


def nodes_after(driven, known, count):
    """The stored nodes not in `known`, once there are `count` of them."""
    fresh = []

    def check():
        fresh[:] = [n for n in graph(driven)["nodes"] if n["id"] not in known]
        return len(fresh) >= count

    assert support.wait_for(check, 20), fresh
    return fresh


def centre(driven, element):
    r = rect(driven, element)
    return r["x"] + r["w"] / 2, r["y"] + r["h"] / 2


def add_card(driven, title, x, y):
    reply = driven.call("create_node", {"input": {"title": title, "x": x, "y": y}})
    assert reply["ok"], reply
    reload_page(driven, len(graph(driven)["nodes"]))
    return reply["value"]["id"]


VIEWPORT = ("const m = new DOMMatrix(getComputedStyle(document.querySelector('.react-flow__viewport')).transform);"
            "const r = document.querySelector('.react-flow').getBoundingClientRect();"
            "return [m.e + r.left, m.f + r.top, m.a];")


def canvas_point(driven, x, y):
    """The canvas point under a page point, from the view's transform."""
    tx, ty, zoom = driven.js(VIEWPORT)
    return (x - tx) / zoom, (y - ty) / zoom


def media_of(node):
    return [(m["label"], m["src"], m["srcType"], m["mediaType"], m["showOnCard"]) for m in node["media"]]


def test_three_pictures_on_the_pane_become_stepped_image_cards_with_the_overlay_from_enter_to_drop(driven):
    assert driven.wait_js("return !!document.querySelector('.react-flow__pane');", True, 20)
    paths = pictures(driven, "a.png", "b.png", "c.png")
    pane = rect(driven, driven.driver.find_element("css selector", ".react-flow__pane"))
    x, y = pane["x"] + 300, pane["y"] + 200
    known = {n["id"] for n in graph(driven)["nodes"]}

    # A drag that leaves again adds nothing and takes the overlay away.
    drag(driven, "enter", paths, x, y)
    assert driven.wait_js(OVERLAY, LABEL) == LABEL
    drag(driven, "leave", [], 0, 0)
    assert driven.wait_js(OVERLAY, None) is None

    drag(driven, "enter", paths, x, y)
    drag(driven, "over", paths, x + 5, y + 5)
    assert driven.wait_js(OVERLAY, LABEL) == LABEL
    driven.driver.save_screenshot(os.path.join(driven.root, "drop-overlay.png"))
    at_drop = canvas_point(driven, x, y)
    drag(driven, "drop", paths, x, y)
    assert driven.wait_js(OVERLAY, None) is None
    made = sorted(nodes_after(driven, known, 3), key=lambda n: n["x"])
    assert [(n["title"], n["kind"]) for n in made] == [("", "image")] * 3
    assert [media_of(n) for n in made] == [[(os.path.basename(p), p, "file", "image", True)] for p in paths]
    first = made[0]
    assert [(n["x"] - first["x"], n["y"] - first["y"]) for n in made] == [(0, 0), (28, 28), (56, 56)]
    # The first card's corner is the canvas point under the drop.
    assert (first["x"], first["y"]) == pytest.approx(at_drop, abs=1)


def test_a_picture_dropped_onto_a_card_joins_it(driven):
    target = add_card(driven, "Target", 900, 600)
    x, y = centre(driven, card(driven, "Target"))
    count = len(graph(driven)["nodes"])
    [path] = pictures(driven, "a.png")
    drag(driven, "enter", [path], x, y)
    drag(driven, "drop", [path], x, y)
    assert support.wait_for(lambda: media_of(next(n for n in graph(driven)["nodes"] if n["id"] == target)), 20)
    nodes = graph(driven)["nodes"]
    assert len(nodes) == count
    assert media_of(next(n for n in nodes if n["id"] == target)) == [("a.png", path, "file", "image", True)]


# A link drag as a browser makes it: enter, over and drop on the element under the point.
LINK_DROP = """
const [x, y, link] = arguments;
const data = new DataTransfer();
data.setData("text/uri-list", "# dragged from a page\\r\\n" + link);
const under = document.elementFromPoint(x, y);
return ["dragenter", "dragover", "drop"].map((type) => {
  const e = new DragEvent(type, {dataTransfer: data, clientX: x, clientY: y, bubbles: true, cancelable: true});
  under.dispatchEvent(e);
  return e.defaultPrevented;
});
"""


def test_a_page_link_drop_makes_a_file_card_named_by_the_link(driven):
    known = {n["id"] for n in graph(driven)["nodes"]}
    pane = rect(driven, driven.driver.find_element("css selector", ".react-flow__pane"))
    link = "https://example.com/docs/My%20Page"
    assert driven.js(LINK_DROP, pane["x"] + 150, pane["y"] + 450, link) == [True, True, True]
    # The card is stored before its media item: wait for both.
    assert support.wait_for(lambda: media_of(nodes_after(driven, known, 1)[0]), 10)
    [made] = nodes_after(driven, known, 1)
    assert (made["title"], made["kind"]) == ("My Page", "file")
    assert media_of(made) == [("My Page", link, "url", "file", True)]


@pytest.fixture
def scaled(paths, monkeypatch):
    monkeypatch.setenv("GDK_SCALE", "2")
    app = Driven(paths, "drops_scaled")
    yield app
    app.close()


def test_under_scale_two_a_widget_point_lands_on_the_card_under_that_page_point(scaled):
    assert scaled.wait_js("return window.devicePixelRatio;", 2, 20) == 2
    assert scaled.wait_js("return !!document.querySelector('.react-flow__pane');", True, 20)
    target = add_card(scaled, "Target", 0, 0)
    x, y = centre(scaled, card(scaled, "Target"))
    # Taken as page pixels without the scale, the drop would land on the empty pane far from it.
    assert scaled.js("return document.elementFromPoint(arguments[0], arguments[1])"
                     "?.closest('.react-flow__node')?.dataset.id ?? null;", x / 2, y / 2) != target
    [path] = pictures(scaled, "a.png")
    drag(scaled, "enter", [path], x, y)
    drag(scaled, "drop", [path], x, y)
    assert support.wait_for(lambda: media_of(graph(scaled)["nodes"][0]), 20)
    assert media_of(graph(scaled)["nodes"][0]) == [("a.png", path, "file", "image", True)]
    assert len(graph(scaled)["nodes"]) == 1
