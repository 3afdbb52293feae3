import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket } from "../test/fakeSocket";
import { PeerLayer } from "./PeerLayer";
import { PresenceBadges } from "./PresenceBadges";
import { PresenceProvider, usePeers, usePresenceActions } from "./PresenceProvider";
import { PresenceToasts } from "./PresenceToasts";

function Probe() {
  const { remoteSelections } = usePresenceActions();
  return (
    <div data-testid="layer" data-remote={[...remoteSelections.keys()].join(",")}>
      <PeerLayer peers={usePeers()} zoom={2} />
    </div>
  );
}

function mount(enabled = true, wsUrl = "ws://127.0.0.1:4100/ws?token=T") {
  const tree = (on: boolean) => (
    <PresenceProvider enabled={on} wsUrl={wsUrl} name="Me" selection={["n9"]}>
      <PresenceBadges meLabel="Me" />
      <PresenceToasts />
      <Probe />
    </PresenceProvider>
  );
  const view = render(tree(enabled));
  const feed = (m: unknown) => act(() => FakeSocket.last().receive(m));
  return { ...view, feed, rerenderEnabled: (on: boolean) => view.rerender(tree(on)) };
}

const notices = () => [...document.querySelectorAll(".presence-toast")].map((n) => n.textContent);
const chips = () => [...document.querySelectorAll(".presence-chip")].map((n) => n.textContent);
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  FakeSocket.made = [];
  vi.useFakeTimers();
  vi.stubGlobal("WebSocket", FakeSocket);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("PresenceProvider", () => {
  it("is inert when disabled or without an address", () => {
    mount(false);
    mount(true, "");
    expect(FakeSocket.made).toEqual([]);
    expect(chips()).toEqual(["Me", "Me"]);
    expect(document.querySelectorAll(".presence-cursor, .presence-toast")).toHaveLength(0);
  });

  it("announces joins and leaves, but not the first list; a leave shows for 3200 ms", () => {
    const { feed } = mount();
    act(() => FakeSocket.last().open());
    expect(FakeSocket.last().sent).toEqual([{ name: "Me", x: 0, y: 0, sel: ["n9"], marquee: null }]);
    feed({ id: "me", type: "welcome" });
    feed({ id: "ana", name: "Ana", color: "#e0566a", x: 1, y: 1, sel: [] });
    expect(notices()).toEqual(["Ana joined"]);
    expect(chips()).toEqual(["Me", "Ana"]);
    tick(3200);
    expect(notices()).toEqual([]);
    tick(12000);
    expect(notices()).toEqual(["Ana left"]);
    tick(3199);
    expect(notices()).toEqual(["Ana left"]);
    tick(1);
    expect(notices()).toEqual([]);
  });

  it("draws malformed peer messages with the fallbacks", () => {
    const { feed } = mount();
    feed({ id: "ana", name: "Ana", color: "#e0566a", x: 5, y: 6, sel: [], marquee: { x: 0, y: 0, w: 4, h: 4 } });
    expect(document.querySelector(".presence-marquee")).not.toBeNull();
    feed({ id: "ana", name: {}, color: "rgb(1,2,3)", x: "9", y: [], sel: [1, "n1"], marquee: { x: 1 } });
    expect(chips()).toEqual(["Me", "Guest"]);
    const cursor = document.querySelector<HTMLElement>(".presence-cursor")!;
    expect(cursor.style.transform).toBe("translate(5px, 6px) scale(0.5)");
    expect(cursor.querySelector("path")!.getAttribute("fill")).toBe("#888");
    expect(screen.getByText("Guest", { selector: ".presence-cursor__name" })).toBeTruthy();
    expect(document.querySelector(".presence-marquee")).toBeNull();
    expect(screen.getByTestId("layer").dataset.remote).toBe("n1");
  });

  it("forgets the peers and stops reconnecting when disabled", () => {
    const { feed, rerenderEnabled } = mount();
    feed({ id: "ana", name: "Ana", color: "#e0566a", x: 1, y: 1, sel: ["n1"] });
    rerenderEnabled(false);
    expect(chips()).toEqual(["Me"]);
    expect(screen.getByTestId("layer").dataset.remote).toBe("");
    expect(FakeSocket.last().readyState).toBe(3);
    tick(5000);
    expect(FakeSocket.made).toHaveLength(1);
  });
});
