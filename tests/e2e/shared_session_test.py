"""A shared session between two real windows: a host app and a guest app, each with its own
data folder, local API and WebDriver, on one display. The host starts hosting from its Share
menu, the guest joins with the shared address and token through its bridge, edits and presence
travel both ways, the host stops, hosts again view only, and the guest's bad joins, refused
write and quitting are seen. The cases run in order on one start of the pair."""
import json
import os
import re
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import support
from support import dialog_button, panel_button
from canvas_support import TITLES, card, pane, rect
from conftest import Driven
from sessions_test import TITLE, TOAST, retype

ADDRESS = support.session_test_address(79)
HOST_NAME, GUEST_NAME = "Ana", "Bo"
BANNER = """
const b = document.querySelector('.host-banner');
if (!b) return null;
return [b.querySelector('.host-banner__text').textContent, b.querySelector('.host-banner__access')?.textContent ?? null,
        [...b.querySelectorAll('.presence-chip--peer')].map((c) => c.textContent)];
"""
CONNECTING = "return document.querySelector('.app-loading--connecting .app-loading__text')?.textContent ?? null;"
CURSORS = "return [...document.querySelectorAll('.presence-cursor .presence-cursor__name')].map((n) => n.textContent);"
MARQUEES = "return document.querySelectorAll('.presence-marquee').length;"
NOTICES = "return [...document.querySelectorAll('.presence-toast')].map((t) => t.textContent);"
NOTICE_OVER_BANNER = """
const notice = document.querySelector('.presence-toast'), banner = document.querySelector('.host-banner');
if (!notice || !banner) return null;
return notice.getBoundingClientRect().bottom > banner.getBoundingClientRect().top;
"""
REMOTE = """
return [...document.querySelectorAll('.react-flow__node.node--remote-selected')].map((n) =>
  [n.querySelector('.node-card__title')?.textContent, n.style.getPropertyValue('--remote-sel-color')]);
"""
PEER_COLOR = "return document.querySelector('.presence-chip--peer')?.style.borderColor ?? null;"
LOCAL_TABS = "return [...document.querySelectorAll('.tab-bar__tab-name')].map((t) => t.textContent);"
JOIN_REJECTED = ("Join token rejected — double-check the code from the host (it’s case-sensitive, and a fresh one "
                 "is generated if they re-open the Host dialog).")
# The page's own bridge, as its latest request for the host's graph names it.
BRIDGE = """
const r = performance.getEntriesByType('resource').map((e) => e.name).filter((n) => /\\/api\\/graph$/.test(n)).pop();
return r ? r.replace(/\\/api\\/graph$/, '') : null;
"""
# A write as the guest client sends it, through that bridge: the status the host answers (a
# view-only session serves no write routes, so 404 after the token check).
GUEST_WRITE = """
const done = arguments[arguments.length - 1];
fetch(arguments[0] + '/api/nodes/' + encodeURIComponent(arguments[1]), {
  method: 'PATCH', headers: {Authorization: 'Bearer ' + arguments[2], 'Content-Type': 'application/json'},
  body: JSON.stringify({title: 'Refused'}),
}).then((r) => done(r.status), (e) => done(String(e)));
"""


class Pair:
    def __init__(self, host, guest):
        self.host, self.guest = host, guest
        self.address = self.token = None

    def shoot(self, moment):
        for app, who in ((self.host, "host"), (self.guest, "guest")):
            app.driver.save_screenshot(os.path.join(app.root, "%s-%s.png" % (moment, who)))


@pytest.fixture(scope="module")
def pair(paths, request):
    """The host app binds its session to a loopback address of this run; the guest app is plain."""
    name = request.module.__name__
    host = Driven(paths, name + "-host", env={"TESSARIN_SESSION_TEST_ADDRESS": ADDRESS})
    try:
        guest = Driven(paths, name + "-guest")
    except BaseException:
        host.close()
        raise
    yield Pair(host, guest)
    guest.close()
    host.close()
    assert host.policy_refusals() == [] and guest.policy_refusals() == []


def wait_canvas(app, titles):
    got = app.wait_js(TITLES, lambda v: sorted(v) == sorted(titles), 30)
    assert sorted(got) == sorted(titles)


def host_session(pair, access):
    """Share › Host Session… as a user does it; the address to share and the token of the result view."""
    host = pair.host
    support.menu_item(host.driver, "Share", "Host Session…").click()
    assert host.wait_js(TITLE, "Host a session") == "Host a session"
    name = host.driver.find_element(By.ID, "host-name")
    assert support.wait_for(lambda: name.get_attribute("value") != "")
    retype(name, HOST_NAME)
    if access:
        [c for c in host.driver.find_elements(By.CSS_SELECTOR, ".session-dialog__choice") if c.text == access][0].click()
    dialog_button(host, "Start hosting").click()
    assert host.wait_js(TITLE, "Session started", 30) == "Session started"
    pair.address = host.js("return document.getElementById('host-share-address').value;")
    pair.token = host.js("return document.getElementById('host-share-token').value;")
    return pair.address


def join(pair, address, token):
    guest = pair.guest
    support.menu_item(guest.driver, "Share", "Join Session…").click()
    assert guest.wait_js(TITLE, "Join a session") == "Join a session"
    guest.driver.find_element(By.ID, "join-address").send_keys(address)
    guest.driver.find_element(By.ID, "join-token").send_keys(token)
    name = guest.driver.find_element(By.ID, "join-name")
    assert support.wait_for(lambda: name.get_attribute("value") != "")
    retype(name, GUEST_NAME)
    dialog_button(guest, "Join").click()


def leave_connecting(guest):
    guest.driver.find_element(By.CSS_SELECTOR, ".app-loading__leave").click()
    assert guest.wait_js(LOCAL_TABS, ["Project 1"], 30) == ["Project 1"]


def stored_titles(app):
    return sorted(n["title"] for n in app.api.graph()["nodes"])


def test_the_host_starts_hosting_from_the_share_menu(pair):
    host, guest = pair.host, pair.guest
    for title, x in (("Alpha", 0), ("Beta", 320)):
        status, body = host.api.request("POST", "/api/nodes", json.dumps({"title": title, "x": x, "y": 0}))
        assert status == 201, body
    wait_canvas(host, ["Alpha", "Beta"])
    assert guest.wait_js(LOCAL_TABS, ["Project 1"], 30) == ["Project 1"]

    address = host_session(pair, "Everyone can edit — guests can change the graph")
    assert re.fullmatch(re.escape(ADDRESS) + r":57400#[0-9a-f]{64}", address), address
    assert re.fullmatch(r"[A-HJKMNP-Z2-9]{4}(-[A-HJKMNP-Z2-9]{4}){2}", pair.token), pair.token
    host.driver.save_screenshot(os.path.join(host.root, "host-result.png"))
    dialog_button(host, "Done").click()
    assert host.wait_js(TITLE, None) is None
    want = ["Hosting as %s · code %s" % (HOST_NAME, pair.token), "Guests: Editor", []]
    assert host.wait_js(BANNER, want, 20) == want


def test_the_guest_joins_and_sees_the_hosts_graph(pair):
    guest = pair.guest
    join(pair, pair.address, pair.token)
    wait_canvas(guest, ["Alpha", "Beta"])
    host_part = pair.address.split("#")[0]
    banner = guest.wait_js(BANNER, lambda v: v is not None and v[2] == [HOST_NAME], 30)
    assert banner == ["Joined %s as %s" % (host_part, GUEST_NAME), "Editing", [HOST_NAME]]
    assert guest.js(LOCAL_TABS) == []


def test_a_rename_in_the_guests_node_panel_reaches_the_host(pair):
    host, guest = pair.host, pair.guest
    card(guest, "Alpha").click()
    title = guest.driver.find_element(By.ID, "node-title")
    assert support.wait_for(lambda: title.get_attribute("value") == "Alpha", 20)
    retype(title, "Alpha renamed")
    panel_button(guest, "Save Changes").click()
    assert support.wait_for(lambda: stored_titles(host) == ["Alpha renamed", "Beta"], 30), stored_titles(host)
    wait_canvas(host, ["Alpha renamed", "Beta"])
    guest.js("document.querySelector('.detail-panel__header [aria-label=Close]')?.click();")


def test_what_a_guest_clears_in_its_panels_is_cleared_on_the_host(pair):
    host, guest = pair.host, pair.guest
    beta = {n["title"]: n for n in host.api.graph()["nodes"]}["Beta"]
    status, body = host.api.request("PATCH", "/api/nodes/" + beta["id"],
                                    json.dumps({"description": "old text", "color": "#ff0000"}))
    assert status == 200, body
    status, body = host.api.request("POST", "/api/regions", json.dumps(
        {"title": "Zone", "x": -40, "y": 300, "width": 420, "height": 200, "color": "#00ff00"}))
    assert status == 201, body
    region = json.loads(body)
    assert guest.wait_js("return !!document.querySelector('.react-flow__node[data-id=\"%s\"]');" % region["id"],
                         True, 30)

    card(guest, "Beta").click()
    desc = guest.driver.find_element(By.ID, "node-description")
    assert support.wait_for(lambda: desc.get_attribute("value") == "old text", 30)
    retype(desc, "")
    guest.driver.find_element(By.CSS_SELECTOR, ".detail-panel .color-swatch--clear").click()
    panel_button(guest, "Save Changes").click()
    stored = lambda: {n["title"]: n for n in host.api.graph()["nodes"]}["Beta"]
    assert support.wait_for(lambda: stored().get("description") is None and stored().get("color") is None, 30), \
        stored()
    guest.js("document.querySelector('.detail-panel__header [aria-label=Close]')?.click();")

    # The guest's view fits the two cards, so the region may lie outside it: its title is clicked from the page.
    guest.js("document.querySelector('.react-flow__node[data-id=\"%s\"] .region-card__title').click();" % region["id"])
    assert guest.wait_js("return document.getElementById('region-title')?.value ?? null;", "Zone", 20) == "Zone"
    guest.driver.find_element(By.CSS_SELECTOR, ".detail-panel .color-swatch--clear").click()
    panel_button(guest, "Save Changes").click()
    zone = lambda: {r["id"]: r for r in host.api.graph()["regions"]}[region["id"]]
    assert support.wait_for(lambda: zone().get("color") is None, 30), zone()
    guest.js("document.querySelector('.detail-panel__header [aria-label=Close]')?.click();")
    pair.shoot("cleared")

    # A script's PATCH with null still leaves the stored text alone.
    alpha = {n["title"]: n for n in host.api.graph()["nodes"]}["Alpha renamed"]
    assert host.api.request("PATCH", "/api/nodes/" + alpha["id"], json.dumps({"description": "kept"}))[0] == 200
    status, body = host.api.request("PATCH", "/api/nodes/" + alpha["id"], json.dumps({"description": None}))
    assert status == 200 and json.loads(body)["description"] == "kept"
    assert {n["title"]: n for n in host.api.graph()["nodes"]}["Alpha renamed"]["description"] == "kept"
    status, _ = host.api.request("DELETE", "/api/regions/" + region["id"])
    assert status == 204


def test_each_side_sees_the_others_pointer_rubber_band_and_selection(pair):
    host, guest = pair.host, pair.guest
    assert host.wait_js(BANNER, lambda v: v[2] == [GUEST_NAME], 30)[2] == [GUEST_NAME]

    # The guest's pointer over an empty part of its canvas, then a rubber band held open.
    p = rect(guest, pane(guest))
    ActionChains(guest.driver).move_to_element_with_offset(pane(guest), 0, int(p["h"] / 3)).pause(0.1) \
        .move_by_offset(20, 10).perform()
    assert host.wait_js(CURSORS, [GUEST_NAME], 30) == [GUEST_NAME]
    ActionChains(guest.driver).click_and_hold().pause(0.1).move_by_offset(60, 30).pause(0.1) \
        .move_by_offset(60, 30).perform()
    try:
        assert host.wait_js(MARQUEES, 1, 30) == 1
        pair.shoot("rubber-band")
    finally:
        ActionChains(guest.driver).release().perform()
    assert host.wait_js(MARQUEES, 0, 30) == 0

    # The host selects a card: the guest outlines it in the host's colour.
    card(host, "Beta").click()
    host_color = guest.js(PEER_COLOR)
    got = guest.wait_js(REMOTE, lambda v: len(v) == 1, 30)
    assert got[0][0] == "Beta"
    assert guest.js("const s = document.createElement('span'); s.style.color = arguments[0];"
                    "return s.style.color;", got[0][1]) == host_color
    pair.shoot("presence")


def test_the_hosts_stop_ends_the_guests_session(pair):
    host, guest = pair.host, pair.guest
    host.driver.find_element(By.CSS_SELECTOR, ".host-banner__stop").click()
    assert host.wait_js(BANNER, None, 20) is None
    assert guest.wait_js(TOAST, "The host ended the session.", 40) == "The host ended the session."
    assert guest.wait_js(LOCAL_TABS, ["Project 1"], 20) == ["Project 1"]
    assert guest.js(BANNER) is None
    pair.shoot("host-stopped")


def test_bad_joins_show_why_on_the_connecting_screen(pair):
    host, guest = pair.host, pair.guest
    address = host_session(pair, None)
    dialog_button(host, "Done").click()
    want = ["Hosting as %s · code %s" % (HOST_NAME, pair.token), "Guests: View only", []]
    assert host.wait_js(BANNER, want, 20) == want

    host_part = address.split("#")[0]
    cases = [
        (address, "WRNG-TOKN-2345", JOIN_REJECTED),
        (host_part + "#" + "0" * 64, pair.token, "Couldn’t load the session (HTTP 502)."),
    ]
    for typed, token, why in cases:
        join(pair, typed, token)
        want = "Connecting to %s… — %s" % (host_part, why)
        assert guest.wait_js(CONNECTING, want, 30) == want
        guest.driver.save_screenshot(os.path.join(guest.root, "refused-%s.png" % why[:4]))
        leave_connecting(guest)


def test_a_view_only_guest_is_refused_and_its_quitting_is_noticed(pair):
    host, guest = pair.host, pair.guest
    join(pair, pair.address, pair.token)
    wait_canvas(guest, ["Alpha renamed", "Beta"])
    banner = guest.wait_js(BANNER, lambda v: v is not None and v[2] == [HOST_NAME], 30)
    assert banner[1:] == ["View only", [HOST_NAME]]
    assert host.wait_js(BANNER, lambda v: v[2] == [GUEST_NAME], 30)[2] == [GUEST_NAME]

    base = guest.js(BRIDGE)
    assert re.fullmatch(r"http://127\.0\.0\.1:\d+", base or ""), base
    beta = [n for n in host.api.graph()["nodes"] if n["title"] == "Beta"][0]
    assert guest.driver.execute_async_script(GUEST_WRITE, base, beta["id"], pair.token) == 404
    assert stored_titles(host) == ["Alpha renamed", "Beta"]
    pair.shoot("view-only")

    guest.driver.quit()
    guest.driver = None
    quit_at = time.time()
    notice = "%s left" % GUEST_NAME
    assert host.wait_js(NOTICES, lambda v: notice in v, 30) == [notice]
    # A notice stands above the banner, not over it (null once the notice is gone).
    assert host.js(NOTICE_OVER_BANNER) in (False, None)
    host.driver.save_screenshot(os.path.join(host.root, "guest-left-notice-host.png"))
    elapsed = time.time() - quit_at
    assert elapsed <= 13, elapsed
    assert host.wait_js(BANNER, lambda v: v[2] == [], 10)[2] == []
    host.driver.save_screenshot(os.path.join(host.root, "guest-left-host.png"))
