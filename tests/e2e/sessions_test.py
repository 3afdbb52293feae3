"""Shared sessions in the real window, one app: the Share menu, the host dialog's checks and the
join dialog's answer when the bridge refuses the address. The cases run in order on one app start."""
import os

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import support

TITLE = "return document.querySelector('[role=dialog] h2')?.textContent ?? null;"
TOAST = "return document.querySelector('.save-toast--error')?.textContent ?? null;"
START = """
const b = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent === 'Start hosting');
return b ? b.disabled : null;
"""
HINT = "return document.querySelector('.session-dialog__access .form-hint')?.textContent ?? null;"
SHARE = """
return [...document.querySelectorAll('.menu-dropdown__item')].map(
  (r) => [r.querySelector('.menu-dropdown__label').textContent, r.disabled || r.getAttribute('aria-disabled') === 'true']);
"""


def retype(field, text):
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(Keys.DELETE)
    if text:
        field.send_keys(text)


def test_the_share_menu_offers_hosting_and_joining(driven):
    driven.wait_js("return !!document.querySelector('.canvas-slot');", True, 20)
    support.menu_item(driven.driver, "Share", "Host Session…")
    assert driven.js(SHARE) == [["Host Session…", False], ["Join Session…", False]]
    driven.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)


def test_the_host_dialog_checks_the_name_and_token(driven):
    support.menu_item(driven.driver, "Share", "Host Session…").click()
    assert driven.wait_js(TITLE, "Host a session") == "Host a session"
    name = driven.driver.find_element(By.ID, "host-name")
    assert support.wait_for(lambda: name.get_attribute("value") != "")
    assert driven.js(START) is False

    retype(name, "x" * 41)
    assert name.get_attribute("value") == "x" * 40
    retype(name, " " * 40)
    assert driven.js(START) is True
    retype(name, "Ana")
    token = driven.driver.find_element(By.ID, "host-token")
    retype(token, "   ")
    assert driven.wait_js(START, True) is True
    driven.driver.find_element(By.CSS_SELECTOR, "[role=dialog] [title='Generate a new token']").click()
    assert driven.wait_js(START, False) is False

    choice = [c for c in driven.driver.find_elements(By.CSS_SELECTOR, ".session-dialog__choice")
              if c.text == "Everyone can edit — guests can change the graph"]
    choice[0].click()
    hint = "Guests can add, move, edit and delete. Their changes write straight to your project."
    assert driven.wait_js(HINT, hint) == hint
    driven.driver.save_screenshot(os.path.join(driven.root, "sessions-host-dialog.png"))
    driven.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    assert driven.wait_js(TITLE, None) is None


def test_a_join_address_without_a_fingerprint_ends_in_the_bridges_refusal(driven):
    # What the native bridge answers for this address; the page shows it behind its own prefix.
    refusal = driven.call("start_guest_bridge", {"host": "127.0.0.1:57400", "fingerprint": ""})
    assert refusal["ok"] is False

    support.menu_item(driven.driver, "Share", "Join Session…").click()
    assert driven.wait_js(TITLE, "Join a session") == "Join a session"
    address = driven.driver.find_element(By.ID, "join-address")
    assert driven.wait_js("return document.activeElement?.id;", "join-address") == "join-address"
    address.send_keys("127.0.0.1:57400")
    driven.driver.find_element(By.ID, "join-token").send_keys("AB12-CD34-EF56")
    join = support.dialog_button(driven, "Join")
    assert support.wait_for(join.is_enabled)
    join.click()
    assert driven.wait_js(TOAST, lambda v: v is not None) == "Couldn't connect securely: " + refusal["error"]
    assert driven.js(TITLE) is None
    assert driven.js("return document.querySelector('.host-banner');") is None
    driven.driver.save_screenshot(os.path.join(driven.root, "sessions-join-refused.png"))


def test_the_console_log_masks_join_tokens(driven):
    """The page's console under automation reaches the captured output with the token masked: a
    presence socket refused by its address, and a line the page itself writes."""
    port = support.free_port()
    driven.js("new WebSocket(arguments[0]); console.error('joining ' + arguments[0]);",
              "ws://127.0.0.1:%d/ws?token=QRST-UVWX-YZ23" % port)

    def logged():
        with open(driven.output_path, errors="replace") as f:
            return f.read()

    assert support.wait_for(lambda: logged().count("/ws?token=***") >= 2, 10), logged()[-2000:]
    assert "QRST-UVWX-YZ23" not in logged()
