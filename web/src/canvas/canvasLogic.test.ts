import { describe, expect, it } from "vitest";
import type { TesNode } from "../api/types";
import {
  buildNodeElements,
  cardZIndex,
  dropPositions,
  edgeCountByNodeId,
  lodTierOf,
  realId,
  selectedOnRebuild,
  toggleMultiSelection,
  viewMargin,
  type CardNode,
} from "./canvasLogic";

const node = (id: string, over: Partial<TesNode> = {}) =>
  ({ id, x: 10, y: 20, kind: "standard", width: null, height: null, zOrder: 0, ...over }) as TesNode;

describe("stacking", () => {
  const sel = { singleId: "s", multi: ["m1", "m2"] };
  it.each([
    ["the active card", node("a", { zOrder: 7 }), 100001],
    ["the single selection", node("s", { zOrder: 7 }), 100000],
    ["a card of the click multi-selection", node("m2"), 100000],
    ["any other card, by its own order", node("o", { zOrder: 7 }), 1007],
    ["a card without an order", node("o", { zOrder: undefined as unknown as number }), 1000],
  ])("%s", (_, n, z) => {
    expect(cardZIndex(n, "a", sel)).toBe(z);
  });

  it("cards picked by the marquee alone keep their own level", () => {
    const [el] = buildNodeElements(
      {
        nodes: [node("x", { zOrder: 3 })],
        pinnedNodeIds: new Set(),
        readOnly: false,
        activeId: null,
        selection: { singleId: null, multi: [] },
      },
      new Map([["x", { id: "x", selected: true } as CardNode]]),
      false,
    );
    expect([el.selected, el.zIndex]).toEqual([true, 1003]);
  });
});

describe("selected flag on a rebuild", () => {
  it.each([
    ["click multi-selection wins over the single id", { singleId: "a", multi: ["b"] }, "a", true, undefined, false],
    ["single id when the multi-selection is empty", { singleId: "a", multi: [] }, "a", true, false, true],
    ["a changed click selection rewrites a marquee flag", { singleId: null, multi: [] }, "a", true, true, false],
    ["an unchanged click selection keeps the canvas flag", { singleId: null, multi: [] }, "a", false, true, true],
    ["a new element takes the click selection", { singleId: "a", multi: [] }, "a", false, undefined, true],
  ])("%s", (_, sel, id, rewrite, current, want) => {
    expect(selectedOnRebuild(id, sel, rewrite, current)).toBe(want);
  });
});

describe("node elements", () => {
  const inputs = {
    nodes: [node("v", { kind: "video" }), node("s"), node("p", { kind: "note", width: 300, height: 90 })],
    pinnedNodeIds: new Set(["p"]),
    readOnly: false,
    activeId: null,
    selection: { singleId: null, multi: [] },
  };
  it("gives drawn sizes to sized kinds only and pinned cards no drag", () => {
    const els = buildNodeElements(inputs, new Map(), true);
    expect(els.map((e) => [e.type, e.width, e.height, e.draggable])).toEqual([
      ["tesNode", 260, 168, true],
      ["tesNode", undefined, undefined, true],
      ["tesNode", 300, 90, false],
    ]);
    expect(buildNodeElements({ ...inputs, readOnly: true }, new Map(), true).some((e) => e.draggable)).toBe(false);
  });
  it("a card being dragged keeps its drag position", () => {
    const prev = new Map([["s", { id: "s", position: { x: 99, y: 98 }, dragging: true } as CardNode]]);
    const els = buildNodeElements(inputs, prev, false);
    expect(els.map((e) => e.position)).toEqual([
      { x: 10, y: 20 },
      { x: 99, y: 98 },
      { x: 10, y: 20 },
    ]);
  });
});

describe("click rules", () => {
  it.each([
    ["an empty set takes the single node first", [], "b", "a", "r", ["a", "b"]],
    ["else the single region", [], "b", null, "r", ["r", "b"]],
    ["a member leaves", ["a", "b", "c"], "b", null, null, ["a", "c"]],
    ["a new id joins at the end", ["a"], "c", "z", null, ["a", "c"]],
    ["nothing single: just the id", [], "b", null, null, ["b"]],
  ])("%s", (_, multi, id, single, region, want) => {
    expect(toggleMultiSelection(multi, id, single, region)).toEqual(want);
  });
});

describe("drops and counts", () => {
  it("stores the dropped cards and leaves regions out", () => {
    const dragged = [
      { id: "a", type: "tesNode", position: { x: 24, y: 48 } },
      { id: "r", type: "region", position: { x: 0, y: 0 } },
    ];
    expect(dropPositions(dragged)).toEqual([{ id: "a", x: 24, y: 48 }]);
  });
  it("counts one end at each node of every edge", () => {
    const counts = edgeCountByNodeId([
      { sourceId: "a", targetId: "b" },
      { sourceId: "b", targetId: "a" },
      { sourceId: "a", targetId: "c" },
    ]);
    expect(Object.fromEntries(counts)).toEqual({ a: 3, b: 2, c: 1 });
  });
  it("view margins are fractions of the view, the level of detail turns at 0.2, remapped ids lose their suffix", () => {
    expect([viewMargin(0.2), viewMargin(0.15), viewMargin(0.25)]).toEqual(["20%", "15%", "25%"]);
    expect([lodTierOf(0.1), lodTierOf(0.1999), lodTierOf(0.2), lodTierOf(2)]).toEqual([
      "compact",
      "compact",
      "full",
      "full",
    ]);
    expect([realId("e1__remap"), realId("e1")]).toEqual(["e1", "e1"]);
  });
});
