import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { handleAutoWire, wireOrder } from "./autoWire";

const abc = [makeNode("a", { x: 0, y: 0 }), makeNode("b", { x: 300, y: 0 }), makeNode("c", { x: 150, y: 0 })];

describe("auto-wire order", () => {
  it.each([
    ["the picking order, listed nodes only", ["c", "r", "a", "b"], [], null, ["c", "a", "b"]],
    ["without picking order, left to right", ["a"], ["a", "b", "c", "r"], null, ["a", "c", "b"]],
    ["a short drag gives no direction", [], ["a", "b", "c"], { dx: -4, dy: 3 }, ["a", "c", "b"]],
    [
      "a drag towards the upper left starts at the lower right",
      [],
      ["a", "b", "c"],
      { dx: -30, dy: -30 },
      ["b", "c", "a"],
    ],
  ])("%s", (_, pickOrder, nodeIds, drag, want) => {
    expect(wireOrder(abc, { pickOrder, nodeIds, drag }).map((n) => n.id)).toEqual(want);
  });

  it("ties on x go by y", () => {
    const stacked = [makeNode("low", { x: 0, y: 90 }), makeNode("high", { x: 0, y: 10 })];
    expect(wireOrder(stacked, { pickOrder: [], nodeIds: ["low", "high"], drag: null }).map((n) => n.id)).toEqual([
      "high",
      "low",
    ]);
  });
});

describe("auto-wire", () => {
  async function setup() {
    const graph = new MemoryGraph();
    graph.nodes = abc.map((n) => ({ ...n }));
    graph.regions = [makeRegion("r")];
    graph.edges = [makeEdge("ca", "c", "a")];
    return actionFixture(graph);
  }

  it("chains the picked nodes, a second edge beside an existing one; one undo deletes all", async () => {
    const { graph, store, history, ctx } = await setup();
    await handleAutoWire(ctx, { pickOrder: ["c", "a", "b"], nodeIds: [], drag: null });
    expect(graph.edges.map((e) => [e.sourceId, e.targetId])).toEqual([
      ["c", "a"],
      ["c", "a"],
      ["a", "b"],
    ]);
    await history.undo();
    expect(store.getSnapshot().edges.map((e) => e.id)).toEqual(["ca"]);
    await history.redo();
    expect(store.getSnapshot().edges).toHaveLength(3);
  });

  it("one node, or a view-only workspace, does nothing", async () => {
    const { graph, history, ctx } = await setup();
    await handleAutoWire(ctx, { pickOrder: ["a"], nodeIds: ["a", "r"], drag: null });
    ctx.readOnly = true;
    await handleAutoWire(ctx, { pickOrder: ["a", "b"], nodeIds: [], drag: null });
    expect(graph.callsOf("createEdge")).toEqual([]);
    expect(history.getSnapshot().undoCount).toBe(0);
  });

  it("a refused edge ends the chain: the edges made stay, without an undo step", async () => {
    const { graph, history, ctx } = await setup();
    let calls = 0;
    const create = graph.api.createEdge;
    graph.api.createEdge = (input) => (++calls === 2 ? Promise.reject("refused") : create(input));
    await expect(handleAutoWire(ctx, { pickOrder: ["a", "b", "c"], nodeIds: [], drag: null })).rejects.toBe("refused");
    expect(graph.edges).toHaveLength(2);
    expect(history.getSnapshot().undoCount).toBe(0);
  });
});
