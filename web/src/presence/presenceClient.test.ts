import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket } from "../test/fakeSocket";
import { startPresence, type PresenceView } from "./presenceClient";

const ANA = { id: "ana", color: "#e0566a", name: "Ana", x: 1, y: 2, sel: [] as string[], marquee: null };
const BO = { id: "bo", color: "#4ea1d3", name: "Bo", x: 3, y: 4, sel: [] as string[], marquee: null };

function connected(selection: string[] = []) {
  FakeSocket.made = [];
  const views: PresenceView[] = [];
  const client = startPresence({
    url: "ws://127.0.0.1:4100/ws?token=T",
    name: "Me",
    selection,
    onChange: (v) => views.push(v),
    openSocket: (url) => new FakeSocket(url),
  });
  const socket = FakeSocket.last();
  socket.open();
  socket.receive({ id: "me", type: "welcome" });
  const last = () => views[views.length - 1];
  return { client, socket, views, last, ids: () => last()?.peers.map((p) => p.id) ?? [] };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("presence sending", () => {
  it("sends the position on open; 20 moves within 40 ms go out at most once, the last with the next send", () => {
    const { client, socket } = connected(["n1"]);
    expect(socket.sent).toEqual([{ name: "Me", x: 0, y: 0, sel: ["n1"], marquee: null }]);
    vi.advanceTimersByTime(100);
    for (let i = 1; i <= 20; i++) {
      client.sendCursor(i, i * 2, null);
      vi.advanceTimersByTime(2);
    }
    expect(socket.sent).toHaveLength(2);
    vi.advanceTimersByTime(2000 - 140);
    expect(socket.sent).toHaveLength(3);
    expect(socket.sent[2]).toMatchObject({ x: 20, y: 40 });
  });

  it("a marquee appearing or vanishing goes out at once; one that only grows waits", () => {
    const { client, socket } = connected();
    const box = { x: 1, y: 1, w: 5, h: 5 };
    client.sendCursor(1, 1, box);
    client.sendCursor(2, 2, { ...box, w: 9 });
    client.sendCursor(3, 3, null);
    expect(socket.sent.slice(1)).toEqual([
      { name: "Me", x: 1, y: 1, sel: [], marquee: box },
      { name: "Me", x: 3, y: 3, sel: [], marquee: null },
    ]);
  });

  it("sends a changed selection at once, and nothing while the socket is not open", () => {
    const { client, socket } = connected();
    client.setSelection([]);
    client.setSelection(["n1", "e1"]);
    expect(socket.sent.slice(1)).toEqual([{ name: "Me", x: 0, y: 0, sel: ["n1", "e1"], marquee: null }]);
    socket.close();
    client.setName("Renamed");
    client.setSelection(["n2"]);
    client.sendCursor(5, 5, { x: 0, y: 0, w: 1, h: 1 });
    expect(socket.sent).toHaveLength(2);
    vi.advanceTimersByTime(1500);
    FakeSocket.last().open();
    expect(FakeSocket.last().sent).toEqual([
      { name: "Renamed", x: 5, y: 5, sel: ["n2"], marquee: { x: 0, y: 0, w: 1, h: 1 } },
    ]);
  });
});

describe("presence receiving", () => {
  it("ignores the own echo, unreadable texts, non-objects and messages without a text id", () => {
    const { socket, views, ids } = connected();
    for (const text of ["not json", "null", "false", "0", '""', "[1]", '{"x":1}', '{"id":5}']) socket.receive(text);
    socket.receive({ ...ANA, id: "me" });
    expect(views).toEqual([]);
    socket.receive(ANA);
    expect(ids()).toEqual(["ana"]);
  });

  it("drops a peer silent for more than 10000 ms at the next 2000 ms tick", () => {
    const { socket, ids } = connected();
    vi.advanceTimersByTime(1999);
    socket.receive(ANA);
    vi.advanceTimersByTime(1);
    socket.receive(BO);
    vi.advanceTimersByTime(9999);
    expect(ids()).toEqual(["ana", "bo"]);
    vi.advanceTimersByTime(1); // the tick at 12000: Ana silent 10001 ms, Bo 10000 ms
    expect(ids()).toEqual(["bo"]);
  });

  it("gives an item the first peer's colour and rebuilds the selections only when one changes", () => {
    const { socket, last } = connected();
    socket.receive({ ...ANA, sel: ["n1", "n2"] });
    socket.receive({ ...BO, sel: ["n2", "e1"] });
    socket.receive({ ...ANA, sel: ["n1", "n2"] });
    const remote = last().remoteSelections;
    expect([...remote]).toEqual([
      ["n1", { color: "#e0566a", name: "Ana" }],
      ["n2", { color: "#e0566a", name: "Ana" }],
      ["e1", { color: "#4ea1d3", name: "Bo" }],
    ]);
    socket.receive({ ...ANA, sel: ["n1", "n2"], x: 50, y: 60 });
    expect(last().peers[0]).toMatchObject({ x: 50, y: 60 });
    expect(last().remoteSelections).toBe(remote);
    socket.receive({ ...ANA, sel: ["n1"] });
    expect(last().remoteSelections.get("n2")).toEqual({ color: "#4ea1d3", name: "Bo" });
  });
});

describe("presence connection", () => {
  it("reconnects 1500 ms after a close or an error, and after an opening that throws", () => {
    const { socket } = connected();
    socket.close();
    vi.advanceTimersByTime(1499);
    expect(FakeSocket.made).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.made).toHaveLength(2);
    FakeSocket.last().onerror?.();
    vi.advanceTimersByTime(1500);
    expect(FakeSocket.made).toHaveLength(3);

    let tries = 0;
    const failing = startPresence({
      url: "ws://x",
      name: "",
      selection: [],
      onChange: () => {},
      openSocket: () => {
        tries++;
        throw new Error("refused");
      },
    });
    vi.advanceTimersByTime(3000);
    expect(tries).toBe(3);
    failing.stop();
  });

  it("a stop closes the socket, forgets the peers and cancels every reconnect", () => {
    const { client, socket, ids } = connected();
    socket.receive(ANA);
    socket.close();
    client.stop();
    expect(ids()).toEqual([]);
    vi.advanceTimersByTime(10000);
    expect(FakeSocket.made).toHaveLength(1);

    const second = connected();
    second.client.stop();
    expect(second.socket.readyState).toBe(3);
    vi.advanceTimersByTime(10000);
    expect(FakeSocket.made).toHaveLength(1);
  });
});
