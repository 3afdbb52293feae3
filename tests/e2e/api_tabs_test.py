"""A tab made through the local API reaches the real window: the page is told the new list,
then that the graph changed, and the bridge lists the new tab as the active one."""
import json

import support


def test_a_tab_created_over_the_api_reaches_the_page(driven):
    assert driven.wait_js("return typeof window.__tessarinEmit;", "function", 20) == "function"
    driven.js("window.__e2eEvents = []; const emit = window.__tessarinEmit;"
              "window.__tessarinEmit = (n, p) => { window.__e2eEvents.push([n, p]); emit(n, p); };")
    status, body = driven.api.request("POST", "/api/tabs", "{}")
    assert status == 201
    body = body.decode()
    created = json.loads(body)[-1]
    assert created["name"] == "Untitled Project" and created["isActive"] is True
    got = driven.wait_js("return window.__e2eEvents;", lambda v: len(v) >= 2)
    assert got[:2] == [["tabs:changed", body], ["api:graph-changed", "null"]]
    reply = driven.call("get_tabs")
    assert reply["ok"]
    assert [t["id"] for t in reply["value"] if t["isActive"]] == [created["id"]]
    assert support.wait_for(lambda: driven.tabs_file()["activeTabId"] == created["id"])
