"""Nodes created through the local API reach the real window: the page is told that the graph
changed, and the bridge lists the new nodes."""
import json


def test_a_node_batch_over_the_api_reaches_the_page(driven):
    assert driven.wait_js("return typeof window.__tessarinEmit;", "function", 20) == "function"
    driven.js("window.__e2eEvents = []; const emit = window.__tessarinEmit;"
              "window.__tessarinEmit = (n, p) => { window.__e2eEvents.push([n, p]); emit(n, p); };")
    batch = [{"title": "From script %d" % i, "x": i * 100, "y": 50, "tags": ["api"]} for i in range(3)]
    status, body = driven.api.request("POST", "/api/nodes/batch", json.dumps(batch))
    assert status == 201
    created = json.loads(body)
    assert [n["title"] for n in created] == [b["title"] for b in batch]
    got = driven.wait_js("return window.__e2eEvents;", lambda v: len(v) >= 1)
    assert got == [["api:graph-changed", "null"]]
    reply = driven.call("get_all_nodes")
    assert reply["ok"]
    listed = {n["id"]: n["title"] for n in reply["value"]}
    assert all(listed.get(n["id"]) == n["title"] for n in created)


# The commands the page sends through the bridge, by name, from now on.
WATCH_CALLS = """
window.__e2eCalls = [];
window.addEventListener('tessarin:call', (e) => window.__e2eCalls.push(String(e.detail).split(' ')[1]));
"""
# [id, title] of every card, and the ids of the drawn edges.
CARDS = """
return [[...document.querySelectorAll('.react-flow__node')]
          .filter((n) => n.querySelector('.node-card__title'))
          .map((n) => [n.dataset.id, n.querySelector('.node-card__title').textContent]).sort(),
        [...document.querySelectorAll('.react-flow__edge')].map((e) => e.dataset.id).sort()];
"""


def test_changes_over_the_api_reach_the_page_record_by_record(driven):
    def send(method, path, body=None):
        status, text = driven.api.request(method, path, None if body is None else json.dumps(body))
        assert 200 <= status < 300, (method, path, status, text)
        return json.loads(text) if text else None

    def whole():
        """The cards and edges as the whole lists give them."""
        nodes = driven.call("get_all_nodes")["value"]
        edges = driven.call("get_all_edges")["value"]
        return [sorted([n["id"], n["title"]] for n in nodes), sorted(e["id"] for e in edges)]

    driven.wait_js(CARDS, lambda v: len(v[0]) >= 3, 20)
    driven.js(WATCH_CALLS)
    alpha = send("POST", "/api/nodes", {"title": "Alpha", "x": 0, "y": 300})
    beta = send("POST", "/api/nodes", {"title": "Beta", "x": 300, "y": 300})
    edge = send("POST", "/api/edges", {"sourceId": alpha["id"], "targetId": beta["id"]})
    driven.wait_js(CARDS, lambda v: [beta["id"], "Beta"] in v[0] and edge["id"] in v[1], 10)
    send("PATCH", "/api/nodes/" + alpha["id"], {"title": "Alpha again"})
    driven.wait_js(CARDS, lambda v: [alpha["id"], "Alpha again"] in v[0], 10)
    # The deleted node takes its edge with it.
    send("DELETE", "/api/nodes/" + beta["id"])
    shown = driven.wait_js(CARDS, lambda v: all(c[0] != beta["id"] for c in v[0]) and edge["id"] not in v[1], 10)
    calls = driven.js("return window.__e2eCalls;")
    assert "get_graph_changes" in calls
    assert not {"get_all_nodes", "get_all_edges", "get_all_regions"} & set(calls), calls
    assert shown == whole()
