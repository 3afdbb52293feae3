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
