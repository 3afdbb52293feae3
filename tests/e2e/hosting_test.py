"""The real app hosts a session: its page starts the session server, a guest's change over TLS
lands in the host's tab database, reaches the page and the local API's event stream, and refused
requests announce nothing."""
import hashlib
import http.client
import json
import os
import sqlite3
import ssl

import pytest

import support
from conftest import Driven

ADDRESS = support.session_test_address(78)
TOKEN = "e2e-join-token"


@pytest.fixture(scope="module")
def host(paths, request):
    app = Driven(paths, request.module.__name__, env={"TESSARIN_SESSION_TEST_ADDRESS": ADDRESS})
    yield app
    app.close()


def guest(method, path, fingerprint, body=None, token=TOKEN):
    """One request to the session server over TLS; the server must present the pinned certificate."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE  # the fingerprint is the check
    conn = http.client.HTTPSConnection(ADDRESS, 57400, timeout=30, context=context)
    conn.connect()
    assert hashlib.sha256(conn.sock.getpeercert(binary_form=True)).hexdigest() == fingerprint
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, path, body=body, headers=headers)
    resp = conn.getresponse()
    out = (resp.status, resp.read())
    conn.close()
    return out


def first_change(lines):
    """The first change on the event stream that is not the host page's own note that its lists
    changed (it publishes one after its graph loads, whenever that lands)."""
    while True:
        change = json.loads(lines.get(timeout=20))
        if change != {"kind": "graph", "action": "changed"}:
            return change


def test_a_guests_change_reaches_the_hosts_tab_page_and_event_streams(host):
    assert host.wait_js("return typeof window.__tessarinEmit;", "function", 20) == "function"
    host.js("window.__e2eEvents = []; const emit = window.__tessarinEmit;"
            "window.__tessarinEmit = (n, p) => { window.__e2eEvents.push([n, p]); emit(n, p); };")
    reply = host.call("start_host_session", {"token": "  %s  " % TOKEN, "role": "editor"})
    assert reply["ok"], reply
    assert reply["value"]["port"] == 57400
    fingerprint = reply["value"]["fingerprint"]
    _, lines = host.api.events()

    # Refused requests first: nothing is announced for them.
    assert guest("POST", "/api/nodes", fingerprint, json.dumps({"title": "No", "x": 0, "y": 0}), token="")[0] == 401
    assert guest("POST", "/api/nowhere", fingerprint, "{}") == (404, b"")

    status, body = guest("POST", "/api/nodes", fingerprint, json.dumps({"title": "From a guest", "x": 5, "y": 6}))
    assert status == 201, body
    node = json.loads(body)
    tabs = host.tabs_file()
    db = sqlite3.connect(os.path.join(host.projects, tabs["activeTabId"] + ".db"))
    try:
        assert db.execute("SELECT title FROM nodes WHERE id = ?", (node["id"],)).fetchall() == [("From a guest",)]
    finally:
        db.close()
    assert first_change(lines) == {"kind": "node", "action": "created"}
    got = host.wait_js("return window.__e2eEvents;", lambda v: len(v) >= 1)
    assert got == [["api:graph-changed", "null"]]

    reply = host.call("stop_host_session")
    assert reply["ok"] and reply["value"] is None, reply
    with pytest.raises(OSError):
        guest("GET", "/api/ping", fingerprint)
