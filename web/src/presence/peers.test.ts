import { describe, expect, it } from "vitest";
import { markRemoteEdges, markRemoteNodes } from "./remoteMarks";
import { minimapDots, presenceUrl, readPeer, translucent, type Peer } from "./peers";

const before: Peer = { id: "a", name: "Ana", color: "#e0566a", x: 7, y: 8, sel: [], marquee: null, t: 0 };

describe("reading a peer's message", () => {
  const read = (m: Record<string, unknown>, prev: Peer | undefined = before) => readPeer({ id: "a", ...m }, prev, 5);

  it.each([
    ["an object name", { name: {} }, { name: "Guest" }],
    ["a blank name", { name: "   " }, { name: "Guest" }],
    ["a padded name", { name: "  Ana  " }, { name: "Ana" }],
    ["a long name", { name: "x".repeat(50) }, { name: "x".repeat(40) }],
    ["a colour word", { color: "red" }, { color: "#888" }],
    ["two hex digits", { color: "#12" }, { color: "#888" }],
    ["a number colour", { color: 5 }, { color: "#888" }],
    ["a short colour", { color: "#abc" }, { color: "#abc" }],
    ["a text position", { x: "3", y: null }, { x: 7, y: 8 }],
    ["an infinite position", { x: Infinity, y: 2 }, { x: 7, y: 2 }],
    ["mixed selection", { sel: [1, "n1", null] }, { sel: ["n1"] }],
    ["a text selection", { sel: "n1" }, { sel: [] }],
    ["a marquee with a text side", { marquee: { x: 1, y: 2, w: 3, h: "4" } }, { marquee: null }],
    ["a marquee as a list", { marquee: [1, 2, 3, 4] }, { marquee: null }],
    ["a marquee", { marquee: { x: 1, y: 2, w: 3, h: 4 } }, { marquee: { x: 1, y: 2, w: 3, h: 4 } }],
  ])("%s", (_, message, expected) => {
    expect(read(message)).toMatchObject({ id: "a", t: 5, ...expected });
  });

  it("starts at 0, 0 without a position known, and names no peer without a text id", () => {
    expect(readPeer({ id: "a", x: "1" }, undefined, 5)).toMatchObject({
      x: 0,
      y: 0,
      name: "Guest",
      color: "#888",
      sel: [],
    });
    for (const m of [{ id: 5 }, {}, [1], null, "a", 0])
      expect(readPeer(m as Record<string, unknown>, undefined, 0)).toBeNull();
  });
});

describe("presence drawing values", () => {
  it.each([
    ["#e0566a", "#e0566a1f"],
    ["#abc", "#aabbcc1f"],
    ["#abcd", "#aabbcc1f"],
    ["#11223344", "#1122331f"],
    ["#12345", "transparent"],
  ])("the marquee fill of %s is %s", (color, fill) => expect(translucent(color)).toBe(fill));

  it.each([
    [{ localBase: "http://127.0.0.1:4100", token: "AB CD-ÉF" }, "ws://127.0.0.1:4100/ws?token=AB%20CD-%C3%89F"],
    [{ localBase: "http://127.0.0.1:4100", token: "" }, "ws://127.0.0.1:4100/ws?token="],
    [{ localBase: "", token: "T" }, ""],
    [null, ""],
  ])("presence address of %o", (session, url) => expect(presenceUrl(session)).toBe(url));

  it("puts minimap dots by the view box's fractions and leaves out pointers outside it", () => {
    const at = (id: string, x: number, y: number): Peer => ({ ...before, id, x, y });
    const peers = [at("in", 50, 25), at("corner", 0, 100), at("left", -1, 50), at("below", 50, 101)];
    const dots = minimapDots(peers, { x: 0, y: 0, width: 100, height: 100 }, { x: 10, y: 20, width: 200, height: 40 });
    expect(dots.map((d) => [d.id, d.left, d.top])).toEqual([
      ["in", 110, 30],
      ["corner", 10, 60],
    ]);
    expect(minimapDots(peers, { x: 0, y: 0, width: 0, height: 10 }, { x: 0, y: 0, width: 1, height: 1 })).toEqual([]);
  });

  it("marks peer-selected cards, regions and edges, the latter by their stored id", () => {
    const remote = new Map([
      ["n1", { color: "#abc", name: "Ana" }],
      ["r1", { color: "#def", name: "Bo" }],
      ["e1", { color: "#123", name: "Bo" }],
    ]);
    const plain = { id: "n2", type: "tesNode" };
    const nodes = markRemoteNodes(
      [
        { id: "n1", type: "tesNode", className: "node--snap-back" },
        { id: "r1", type: "region", style: { width: 9 } },
        plain,
      ],
      remote,
    );
    expect(nodes[0]).toMatchObject({
      className: "node--snap-back node--remote-selected",
      style: { "--remote-sel-color": "#abc" },
    });
    expect(nodes[1]).toMatchObject({
      className: "region--remote-selected",
      style: { width: 9, "--remote-sel-color": "#def" },
    });
    expect(nodes[2]).toBe(plain);
    const edges = markRemoteEdges([{ id: "e1__remap", data: { label: "x" } }, { id: "e2" }], remote);
    expect(edges[0].data).toEqual({ label: "x", remoteSelColor: "#123" });
    expect(edges[1]).toEqual({ id: "e2" });
  });
});
