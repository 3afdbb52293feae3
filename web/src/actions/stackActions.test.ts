import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { handleNodeBringToFront, handleNodeSendToBack, handleRegionSendToBack, restackOrder } from "./stackActions";

const z = (id: string, zOrder: number) => ({ id, zOrder });

describe("restacking", () => {
  it.each([
    ["front of the top item stays", [z("a", 5), z("b", 4)], true, null],
    ["front at the others' top goes one above", [z("a", 4), z("b", 4)], true, 5],
    ["front from below goes above the top", [z("a", -3), z("b", 2), z("c", 7)], true, 8],
    ["the only item stays", [z("a", 0)], true, null],
    ["back of the bottom item stays", [z("a", -1), z("b", 0)], false, null],
    ["back at the others' lowest goes one below", [z("a", 1), z("b", 1), z("c", 3)], false, 0],
  ])("%s", (_, items, front, want) => {
    expect(restackOrder(items, "a", front)).toBe(want);
  });

  it("stores the new order with one undo step, and nothing when it stays", async () => {
    const graph = new MemoryGraph();
    graph.nodes = [makeNode("a", { zOrder: 2 }), makeNode("b", { zOrder: 2 }), makeNode("c")];
    graph.regions = [makeRegion("r", { zOrder: -1 }), makeRegion("q", { zOrder: -2 })];
    const { history, ctx } = await actionFixture(graph);
    await handleNodeBringToFront(ctx, "b");
    await handleNodeSendToBack(ctx, "a");
    await handleRegionSendToBack(ctx, "q");
    expect(graph.callsOf("setNodeZOrder")).toEqual([
      ["b", 3],
      ["a", -1],
    ]);
    expect(graph.callsOf("setRegionZOrder")).toEqual([]);
    expect(history.getSnapshot().undoCount).toBe(2);
    await history.undo();
    await history.undo();
    expect(graph.nodes.map((n) => n.zOrder)).toEqual([2, 2, 0]);
  });
});
