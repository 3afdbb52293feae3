import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { openChangeStream } from "./changeStream";
import { guestEndpointsOf, splitJoinAddress, type Session } from "./endpoints";
import { openDialog } from "../shell/shell";
import { forgetGivenPaths, isGivenPath } from "../shell/givenPaths";
import { guestMediaUrl } from "./guestMedia";
import { SessionProvider, useSession, type SessionValue } from "./SessionProvider";
import { useGuestLiveness } from "./useGuestLiveness";

const GUEST: Session = {
  role: "guest",
  name: "Bo",
  token: "AB12 CD/34",
  access: "editor",
  fingerprint: "ab",
  localBase: " http://127.0.0.1:4711// ",
  address: "192.168.1.5:57400",
};

/** The provider with a probe that hands out its value, and optionally the guest liveness hook. */
function mount(initial: Session | null, ping?: typeof fetch) {
  const seen: { value: SessionValue | null } = { value: null };
  function Probe() {
    seen.value = useSession();
    useGuestLiveness(ping ? seen.value.guest : null, ping);
    return null;
  }
  render(
    <SessionProvider initial={initial}>
      <Probe />
    </SessionProvider>,
  );
  return seen;
}

const toastText = () => document.querySelector(".save-toast--error")?.textContent ?? null;

describe("session fields", () => {
  it("derive the guest endpoints", () => {
    expect(guestEndpointsOf(GUEST)).toEqual({
      base: "http://127.0.0.1:4711",
      ws: "ws://127.0.0.1:4711/ws?token=AB12%20CD%2F34",
      token: "AB12 CD/34",
    });
    expect(guestEndpointsOf({ ...GUEST, role: "host" })).toBeNull();
    expect(guestEndpointsOf({ ...GUEST, localBase: undefined })).toBeNull();
    expect(guestEndpointsOf({ ...GUEST, token: "" })).toBeNull();
  });

  it.each([
    [" 127.0.0.1:57400 # ab ", "127.0.0.1:57400", "ab"],
    ["h#a#b", "h", "a#b"],
    ["10.0.0.2:57400", "10.0.0.2:57400", ""],
  ])("a join address %j splits into %j and %j", (address, host, fingerprint) => {
    expect(splitJoinAddress(address)).toEqual({ host, fingerprint });
  });

  it("the change stream follows the host's events until stopped", () => {
    const opened: { url: string; onmessage: ((e: { data: string }) => void) | null; closed: boolean }[] = [];
    vi.stubGlobal(
      "EventSource",
      class {
        onmessage: ((e: { data: string }) => void) | null = null;
        closed = false;
        constructor(readonly url: string) {
          opened.push(this);
        }
        close() {
          this.closed = true;
        }
      },
    );
    const onChange = vi.fn();
    const stop = openChangeStream("http://127.0.0.1:4711", "A/B", onChange);
    expect(opened.map((s) => s.url)).toEqual(["http://127.0.0.1:4711/api/events?token=A%2FB"]);
    opened[0].onmessage?.({ data: '{"kind":"node","action":"updated"}' });
    opened[0].onmessage?.({ data: '{"kind":"graph","action":"reloaded"}' });
    expect(onChange.mock.calls).toEqual([
      ['{"kind":"node","action":"updated"}'],
      ['{"kind":"graph","action":"reloaded"}'],
    ]);
    stop();
    expect(opened[0].closed).toBe(true);
    vi.unstubAllGlobals();
  });

  it("useSession outside its provider says so", () => {
    function Lone() {
      useSession();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Lone />)).toThrow("useSession must be used inside SessionProvider");
  });
});

describe("joining, hosting and leaving", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  /** A native side whose bridge answers a base or refuses like the real one without a fingerprint. */
  function nativeSide() {
    bridge = installBridge((cmd, args) => {
      if (cmd === "start_guest_bridge") {
        if (!args.fingerprint) throw "Missing host certificate fingerprint.";
        return "http://127.0.0.1:4711";
      }
      return null;
    });
  }
  const sessionCalls = () => bridge.calls.filter((c) => /session|bridge/.test(c.cmd));

  it.each([
    [" 127.0.0.1:57400 # ab ", { role: "editor" }, { host: "127.0.0.1:57400", fingerprint: "ab" }, "editor"],
    ["h#a#b", { role: "Editor" }, { host: "h", fingerprint: "a#b" }, "read-only"],
    ["h#f", 401, { host: "h", fingerprint: "f" }, "read-only"],
    ["h#f", "network down", { host: "h", fingerprint: "f" }, "read-only"],
    ["h#f", ["editor"], { host: "h", fingerprint: "f" }, "read-only"],
  ])("joining %j with the host's answer %j", async (address, answer, bridgeArgs, access) => {
    nativeSide();
    const fetched: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string) => {
        fetched.push(url);
        if (answer === "network down") throw new TypeError("Failed to fetch");
        if (typeof answer === "number") return new Response("no", { status: answer });
        return new Response(JSON.stringify(answer), { status: 200 });
      }),
    );
    const seen = mount(null);
    await act(() => seen.value!.joinSession({ address, token: "T K", name: "Bo" }));
    expect(sessionCalls()).toEqual([{ cmd: "start_guest_bridge", args: bridgeArgs }]);
    expect(fetched).toEqual(["http://127.0.0.1:4711/api/session?token=T%20K"]);
    expect(seen.value!.session).toEqual({
      role: "guest",
      name: "Bo",
      address: bridgeArgs.host,
      token: "T K",
      fingerprint: bridgeArgs.fingerprint,
      localBase: "http://127.0.0.1:4711",
      access,
    });
  });

  it("a refused bridge shows why for 4000 ms and sets no session", async () => {
    nativeSide();
    vi.useFakeTimers();
    const seen = mount(null);
    await act(() => seen.value!.joinSession({ address: "127.0.0.1:57400", token: "T", name: "Bo" }));
    expect(seen.value!.session).toBeNull();
    expect(toastText()).toBe("Couldn't connect securely: Missing host certificate fingerprint.");
    act(() => vi.advanceTimersByTime(3999));
    expect(toastText()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(toastText()).toBeNull();
  });

  it("files picked in this window's dialog count as given until the session changes", async () => {
    bridge = installBridge((cmd) => (cmd === "shell:dialog_open" ? ["/p/a.png", "/p/b.png"] : null));
    await openDialog({ multiple: true });
    expect([isGivenPath("/p/a.png"), isGivenPath("/p/b.png"), isGivenPath("/p/c.png")]).toEqual([true, true, false]);
    const seen = mount(GUEST);
    await act(() => seen.value!.leaveSession());
    expect(isGivenPath("/p/a.png")).toBe(false);
    forgetGivenPaths();
  });

  it("hosting bridges to its own server, and leaves out the base when that bridge fails", async () => {
    nativeSide();
    const seen = mount(null);
    const hosted = { name: "Ana", token: "AB12-CD34-EF56", role: "editor" as const, fingerprint: "ff" };
    await act(() => seen.value!.startHosting(hosted));
    expect(sessionCalls()).toEqual([
      { cmd: "start_guest_bridge", args: { host: "127.0.0.1:57400", fingerprint: "ff" } },
    ]);
    expect(seen.value!.session).toEqual({
      role: "host",
      name: "Ana",
      token: hosted.token,
      access: "editor",
      fingerprint: "ff",
      localBase: "http://127.0.0.1:4711",
    });
    await act(() => seen.value!.startHosting({ ...hosted, fingerprint: "" }));
    expect(seen.value!.session?.localBase).toBeUndefined();
  });

  it.each([
    ["host", ["stop_host_session", "stop_guest_bridge"]],
    ["guest", ["stop_guest_bridge"]],
  ] as const)("leaving as %s stops %j, failures ignored", async (role, stops) => {
    bridge = installBridge((cmd) => {
      if (cmd.startsWith("stop_")) throw "nothing to stop";
      return null;
    });
    const seen = mount({ ...GUEST, role });
    await act(() => seen.value!.leaveSession());
    expect(sessionCalls().map((c) => c.cmd)).toEqual(stops);
    expect(seen.value!.session).toBeNull();
  });

  it("the ping forgives two failures, and three in a row end the session with a notice that stays 5000 ms", async () => {
    bridge = installBridge();
    vi.useFakeTimers();
    const results = [false, false, true, false, false, "throw", true];
    const pings: unknown[] = [];
    const ping = vi.fn(async (url: string, init?: RequestInit) => {
      pings.push([url, init?.headers]);
      const ok = results.shift();
      if (ok === "throw") throw new TypeError("Failed to fetch");
      return new Response("{}", { status: ok ? 200 : 502 });
    }) as unknown as typeof fetch;
    const seen = mount(GUEST, ping);
    expect(guestMediaUrl("m 1")).toBe("http://127.0.0.1:4711/api/media/m%201/file?token=AB12%20CD%2F34");

    for (let i = 0; i < 5; i++) await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(seen.value!.session).not.toBeNull();
    expect(pings[0]).toEqual(["http://127.0.0.1:4711/api/ping", { Authorization: "Bearer AB12 CD/34" }]);
    await act(() => vi.advanceTimersByTimeAsync(3000)); // the third failure in a row
    expect(seen.value!.session).toBeNull();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["stop_guest_bridge"]);
    expect(toastText()).toBe("The host ended the session.");
    expect(guestMediaUrl("m1")).toBeUndefined();

    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(toastText()).toBe("The host ended the session.");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(toastText()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(9000));
    expect(pings).toHaveLength(6);
  });
});
