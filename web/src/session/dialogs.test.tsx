import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { button } from "../test/buttons";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { SUGGESTION_WORDS } from "./displayName";
import type { Session } from "./endpoints";
import { HostSessionDialog } from "./HostSessionDialog";
import { JoinSessionDialog } from "./JoinSessionDialog";
import { generateJoinToken } from "./joinToken";
import { SessionBanner } from "./SessionBanner";

const SUGGESTION = new RegExp(
  `^(${SUGGESTION_WORDS.adjectives.join("|")})(${SUGGESTION_WORDS.animals.join("|")})#[1-9][0-9]{3}$`,
);
const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, value: string) => fireEvent.change(field(id), { target: { value } });
const FP = "ab".repeat(32);

describe("generateJoinToken", () => {
  afterEach(() => vi.restoreAllMocks());

  it("draws three groups of four from the alphabet without I, L, O, 0 and 1", () => {
    const form = /^[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}$/;
    for (let i = 0; i < 10000; i++) expect(generateJoinToken()).toMatch(form);
    // Each byte picks the character at its value modulo 31.
    vi.spyOn(crypto, "getRandomValues").mockImplementation((array) => {
      (array as Uint8Array).set([0, 1, 30, 31, 32, 61, 62, 255, 7, 8, 9, 10]);
      return array;
    });
    expect(generateJoinToken()).toBe("AB9A-B9AH-HJKM");
  });
});

describe("the session dialogs", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
    vi.useRealTimers();
  });

  function native(stored: string, answers: Record<string, (args: never) => unknown> = {}) {
    bridge = installBridge((cmd, args) => {
      if (cmd in answers) return answers[cmd](args as never);
      if (cmd === "get_display_name") return stored;
      return null;
    });
  }
  const callsOf = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

  it("the host form checks its fields, shows a refusal and starts again with the trimmed values", async () => {
    let refuse = true;
    native("   ", {
      get_lan_address: () => "192.168.1.20",
      start_host_session: () => {
        if (refuse) throw "A session is already running.";
        return { port: 57400, fingerprint: FP };
      },
    });
    const confirmed = vi.fn();
    render(<HostSessionDialog onConfirm={confirmed} onCancel={() => {}} />);
    await waitFor(() => expect(field("host-name").value).toMatch(SUGGESTION));
    await waitFor(() => expect(document.activeElement).toBe(field("host-name")));
    expect(field("host-name").maxLength).toBe(40);
    expect(field("host-token").value).toMatch(/^[A-HJKMNP-Z2-9]{4}(-[A-HJKMNP-Z2-9]{4}){2}$/);
    expect(document.querySelector(".session-dialog__access .form-hint")?.textContent).toBe(
      "Guests see your graph update live but cannot change it.",
    );

    for (const [name, token] of [
      [" ".repeat(40), "T"],
      ["x".repeat(41), "T"],
      ["Ana", "   "],
    ]) {
      type("host-name", name);
      type("host-token", token);
      expect(button("Start hosting").disabled).toBe(true);
    }
    type("host-name", " Ana ");
    type("host-token", " AB12-CD34-EF56 ");
    fireEvent.click(document.querySelector('input[value="editor"]')!);
    expect(document.querySelector(".session-dialog__access .form-hint")?.textContent).toBe(
      "Guests can add, move, edit and delete. Their changes write straight to your project.",
    );
    await act(async () => fireEvent.click(button("Start hosting")));
    expect(document.querySelector(".modal-error")?.textContent).toBe("A session is already running.");
    expect(button("Start hosting").disabled).toBe(false);

    refuse = false;
    await act(async () => fireEvent.click(button("Start hosting")));
    expect(callsOf("set_display_name")).toEqual([{ name: "Ana" }, { name: "Ana" }]);
    expect(callsOf("start_host_session").at(-1)).toEqual({ token: "AB12-CD34-EF56", role: "editor" });
    expect(document.querySelector("h2")?.textContent).toBe("Session started");
    expect(field("host-share-address").value).toBe("192.168.1.20#" + FP);
    expect(field("host-share-token").value).toBe("AB12-CD34-EF56");

    // Escape confirms exactly like Done.
    fireEvent.keyDown(window, { key: "Escape" });
    expect(confirmed).toHaveBeenCalledWith({ name: "Ana", token: "AB12-CD34-EF56", role: "editor", fingerprint: FP });
  });

  it.each([
    ["fails", () => Promise.reject("no network"), "unavailable#"],
    ["answers nothing", () => "", "…#"],
  ])("without a LAN address (the lookup %s) the address to share starts with what is known", async (_, lan, start) => {
    native("Bo", { get_lan_address: lan, start_host_session: () => ({ port: 57400, fingerprint: FP }) });
    const confirmed = vi.fn();
    render(<HostSessionDialog onConfirm={confirmed} onCancel={() => {}} />);
    await waitFor(() => expect(field("host-name").value).toBe("Bo"));
    await act(async () => fireEvent.click(button("Start hosting")));
    expect(field("host-share-address").value).toBe(start + FP);
    fireEvent.click(button("Done"));
    expect(confirmed).toHaveBeenCalledWith(expect.objectContaining({ name: "Bo", role: "read-only" }));
  });

  it("a copy button confirms for 1500 ms", async () => {
    native("Bo", { get_lan_address: () => "10.0.0.2", start_host_session: () => ({ port: 57400, fingerprint: FP }) });
    render(<HostSessionDialog onConfirm={() => {}} onCancel={() => {}} />);
    await waitFor(() => expect(field("host-name").value).toBe("Bo"));
    await act(async () => fireEvent.click(button("Start hosting")));
    vi.useFakeTimers();
    await act(async () => fireEvent.click(button("Copy token")));
    expect(callsOf("shell:clipboard_write_text").at(-1)).toEqual({ text: field("host-share-token").value });
    expect(button("Copied!")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1500));
    expect(button("Copy token")).toBeTruthy();
  });

  it("the join form needs an address, a token and a valid name, and hands them over trimmed", async () => {
    native("");
    const confirmed = vi.fn();
    render(<JoinSessionDialog onConfirm={confirmed} onCancel={() => {}} />);
    await waitFor(() => expect(field("join-name").value).toMatch(SUGGESTION));
    await waitFor(() => expect(document.activeElement).toBe(field("join-address")));
    for (const [address, token, name] of [
      ["", "T", "Bo"],
      ["h#f", " ", "Bo"],
      ["h#f", "T", " "],
    ]) {
      type("join-address", address);
      type("join-token", token);
      type("join-name", name);
      expect(button("Join").disabled).toBe(true);
    }
    type("join-address", " 127.0.0.1:57400 ");
    type("join-token", " T ");
    type("join-name", " Bo ");
    await act(async () => fireEvent.click(button("Join")));
    expect(callsOf("set_display_name")).toEqual([{ name: "Bo" }]);
    expect(confirmed).toHaveBeenCalledWith({ address: "127.0.0.1:57400", token: "T", name: "Bo" });
  });
});

describe("SessionBanner", () => {
  afterEach(cleanup);
  const base: Session = { role: "host", name: "Ana", token: "AB12-CD34-EF56", access: "editor", fingerprint: FP };

  it.each<[Session, string, string, string, string]>([
    [base, "Hosting as Ana · code AB12-CD34-EF56", "Guests: Editor", "editor", "Stop"],
    [{ ...base, access: "read-only", token: "" }, "Hosting as Ana", "Guests: View only", "view", "Stop"],
    [
      { ...base, role: "guest", name: "Bo", address: "127.0.0.1:57400", access: "read-only" },
      "Joined 127.0.0.1:57400 as Bo",
      "View only",
      "view",
      "Leave",
    ],
    [{ ...base, role: "guest", name: "Bo", address: "h:1" }, "Joined h:1 as Bo", "Editing", "editor", "Leave"],
  ])("banner case %#", (session, text, badge, look, stop) => {
    const leave = vi.fn();
    render(<SessionBanner session={session} onLeave={leave} presence={<span className="chips">chips</span>} />);
    const banner = document.querySelector('.host-banner[role="status"]')!;
    expect(banner.querySelector(".host-banner__text")?.textContent).toBe(text);
    const bold = [...banner.querySelectorAll(".host-banner__text strong")].map((b) => b.textContent);
    expect(bold).toEqual(session.role === "host" ? ["Ana"] : [session.address, "Bo"]);
    expect(banner.querySelector("code.host-banner__code")?.textContent ?? "").toBe(
      session.role === "host" ? session.token : "",
    );
    const access = banner.querySelector(".host-banner__access")!;
    expect([access.textContent, access.classList.contains("host-banner__access--" + look)]).toEqual([badge, true]);
    expect(banner.querySelector(".host-banner__dot")?.getAttribute("aria-hidden")).toBe("true");
    expect(banner.querySelector(".chips")).not.toBeNull();
    fireEvent.click(button(stop));
    expect(leave).toHaveBeenCalled();
  });
});
