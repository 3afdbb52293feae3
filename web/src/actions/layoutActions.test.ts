import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { LayoutRuns } from "../layout/layoutRuns";
import { handleAutoLayout } from "./layoutActions";

async function chain() {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("a", { x: 5, y: 5 }), makeNode("b", { x: 900, y: 0 }), makeNode("c", { x: -400, y: 70 })];
  graph.edges = [makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")];
  graph.regions = [makeRegion("lock", { x: 0, y: 0, width: 400, height: 300 })];
  return actionFixture(graph);
}

const places = (graph: MemoryGraph) => graph.nodes.map((n) => [n.id, n.x, n.y]);

describe("auto layout", () => {
  it("stores all positions in one call and fits; undo and redo write them back without laying out", async () => {
    const { graph, store, history, shown, ctx } = await chain();
    await handleAutoLayout(ctx, "TB", new Set());
    const laid = places(graph);
    expect(laid).toEqual([
      ["a", 0, 0],
      ["b", 0, 180],
      ["c", 0, 360],
    ]);
    await history.undo();
    expect(places(graph)).toEqual([
      ["a", 5, 5],
      ["b", 900, 0],
      ["c", -400, 70],
    ]);
    // Without its edges a new layout would give one rank: redo writes the first one back.
    await store.deleteEdge("ab");
    await store.deleteEdge("bc");
    await history.redo();
    expect(places(graph)).toEqual(laid);
    expect(graph.callsOf("updateNodePositions")).toHaveLength(3);
    expect(shown).toEqual(["fit", "fit", "fit"]);
  });

  it("keeps a node inside a locked region and moves a node landing in it below", async () => {
    const { graph, ctx } = await chain();
    await handleAutoLayout(ctx, "TB", new Set(["lock"]));
    // a sits in the region and stays; b lands at (0, 180), its centre inside, and goes to 300 + 24.
    expect(places(graph)).toEqual([
      ["a", 5, 5],
      ["b", 0, 324],
      ["c", 0, 360],
    ]);
  });

  it("a cancelled run stores nothing and records no step; a second run while one is on does nothing", async () => {
    const { graph, history, shown, ctx } = await chain();
    const runs = new LayoutRuns();
    const running = handleAutoLayout(ctx, "TB", new Set(), runs);
    const second = handleAutoLayout(ctx, "LR", new Set(), runs);
    runs.cancel();
    await Promise.all([running, second]);
    expect(graph.callsOf("updateNodePositions")).toHaveLength(0);
    expect(history.getSnapshot().undoCount).toBe(0);
    expect(shown).toEqual([]);
    expect(runs.getSnapshot().running).toBe(false);
  });

  it("a refused store records no step and does not fit", async () => {
    const { graph, history, shown, ctx } = await chain();
    graph.refuse.updateNodePositions = "database is locked";
    await expect(handleAutoLayout(ctx, "LR", new Set())).rejects.toBe("database is locked");
    expect(history.getSnapshot().undoCount).toBe(0);
    expect(shown).toEqual([]);
  });
});
