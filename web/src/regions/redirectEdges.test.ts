import { describe, expect, it } from "vitest";
import { buildEdgeElements, type EdgeData } from "../canvas/canvasLogic";
import { makeEdge } from "../test/memoryGraphApi";
import { redirectEdges } from "./redirectEdges";

const edge = (id: string, s: string, t: string) => makeEdge(id, s, t, { sourceHandle: "right", targetHandle: "left" });
// h1 and h2 hidden by region A, h3 by region B; v visible.
const owners = new Map([
  ["h1", "A"],
  ["h2", "A"],
  ["h3", "B"],
]);

describe("edges while a minimised region hides cards", () => {
  it.each([
    ["no hidden end", edge("e", "v", "w"), { id: "e", source: "v", target: "w", redirected: false }],
    ["hidden source", edge("e", "h1", "v"), { id: "e__remap", source: "A", target: "v", redirected: true }],
    ["hidden target", edge("e", "v", "h3"), { id: "e__remap", source: "v", target: "B", redirected: true }],
    ["ends in two regions", edge("e", "h1", "h3"), { id: "e__remap", source: "A", target: "B", redirected: true }],
  ])("%s", (_, e, drawn) => {
    const [out] = redirectEdges([e], owners);
    expect(out).toEqual({ edge: e, ...drawn });
  });

  it("leaves out an edge whose ends one region hides, and changes nothing while none is hidden", () => {
    expect(redirectEdges([edge("e", "h1", "h2")], owners)).toEqual([]);
    expect(redirectEdges([edge("e", "h1", "h2")], new Map()).map((d) => d.id)).toEqual(["e"]);
  });

  it("draws no edge selected while hiding, keeps the stored sides and refuses reconnecting a redirected one", () => {
    const edges = [edge("in", "h1", "v"), edge("plain", "v", "w")];
    const dataOf = (e: (typeof edges)[number]) => e as EdgeData;
    const sel = { singleId: "plain", multi: [] };
    const built = buildEdgeElements(redirectEdges(edges, owners), sel, new Map(), true, dataOf, true);
    expect(built.map((e) => [e.id, e.selected, e.reconnectable, e.sourceHandle, e.targetHandle])).toEqual([
      ["in__remap", false, false, "right", "left"],
      ["plain", false, true, "right", "left"],
    ]);
    expect(buildEdgeElements(redirectEdges(edges, new Map()), sel, new Map(), true, dataOf)[1].selected).toBe(true);
  });
});
