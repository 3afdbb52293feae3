import { describe, expect, it } from "vitest";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { followHeld, HOLD_FROM, type Held, type Lists } from "./heldLists";
import { fromAhead } from "./useLiveElements";

const nodes = Array.from({ length: HOLD_FROM / 2 + 1 }, (_, i) => makeNode(`n${i}`, { x: i }));
const edges = nodes.slice(1).map((n, i) => makeEdge(`e${i}`, nodes[i].id, n.id));
const big: Lists = { nodes, edges };
const moved = (lists: Lists, count: number): Lists => ({
  ...lists,
  nodes: lists.nodes.map((n, i) => (i < count ? { ...n, x: n.x + 1 } : n)),
});
const small: Lists = { nodes: nodes.slice(0, 50), edges: edges.slice(0, 49) };
const empty: Lists = { nodes: [], edges: [] };

describe("the lists the canvas shows while a change waits for its state made ahead", () => {
  const shown: Held<string> = { lists: big, ahead: "made" };
  const laidOut = moved(big, nodes.length);
  it.each([
    ["the same lists keep the held state", shown, big, true, shown],
    ["a few changed records show at once", shown, moved(big, 10), true, "newest"],
    ["a large map's positions all changed wait", shown, laidOut, true, shown],
    ["thousands of cards put back into an empty map wait", { lists: empty, ahead: null }, big, true, "held"],
    ["a large map emptied shows at once", shown, empty, true, "newest"],
    ["a small map's change shows at once", { lists: { nodes: [], edges: [] }, ahead: null }, small, true, "newest"],
    ["nothing waits before the map is shown", shown, laidOut, false, "newest"],
  ])("%s", (_, held, lists, hold, expected) => {
    const next = followHeld(held, { lists, hold });
    if (expected === "newest") expect(next).toEqual({ lists, ahead: null });
    else if (expected === "held") expect(next).toBe(held);
    else expect(next).toBe(expected);
  });

  it("measures a newer change from the shown lists, so it takes the place of the one that waits", () => {
    const laid = moved(big, nodes.length);
    const waiting = followHeld(shown, { lists: laid, hold: true });
    // Back to nearly the shown lists: shown at once, the waiting change dropped.
    const back = { ...big, nodes: [...big.nodes.slice(0, -1), { ...big.nodes.at(-1)!, x: -1 }] };
    expect(followHeld(waiting, { lists: back, hold: true }).lists).toBe(back);
    // Another change of many: still waits, from the shown lists.
    expect(followHeld(waiting, { lists: moved(laid, 5), hold: true })).toBe(shown);
  });
});

describe("which state a derived state follows from", () => {
  const a = ["a"];
  const b = ["b"];
  it.each([
    ["a list joining an empty one", [], a, undefined, true],
    ["a list that stays empty", [], [], [], false],
    ["the list the state was made for, after another", a, b, b, true],
    ["the list the state was made for, followed already", b, b, b, false],
    ["another list than the one it was made for", a, b, ["c"], false],
  ])("%s", (_, last, now, made, expected) => {
    expect(fromAhead(last, now, made)).toBe(expected);
  });
});
