import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { edgeDef } from "../test/presetFixtures";
import { VIEW_ONLY } from "./actionContext";
import { handleAddMedia, handleRemoveLink } from "./mediaActions";
import { handleDeleteMultiple, handleDeleteNode, handleQuickConnect, handleSaveNode } from "./nodeEditActions";

function joined() {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("a"), makeNode("b", { x: 300 }), makeNode("c"), makeNode("d")];
  graph.edges = [makeEdge("ab", "a", "b"), makeEdge("ca", "c", "a"), makeEdge("cd", "c", "d")];
  return actionFixture(graph);
}

const ids = (list: { id: string }[]) => list.map((x) => x.id).sort();

describe("deleting nodes", () => {
  it("a node with two edges comes back with both; redo deletes it again", async () => {
    const { graph, store, history, shown, ctx } = await joined();
    await handleDeleteNode(ctx, "a");
    expect(ids(store.getSnapshot().edges)).toEqual(["cd"]);
    expect(shown).toEqual(["clear:node"]);
    await history.undo();
    expect(ids(graph.nodes)).toEqual(["a", "b", "c", "d"]);
    expect(ids(graph.edges)).toEqual(["ab", "ca", "cd"]);
    expect(ids(store.getSnapshot().edges)).toEqual(["ab", "ca", "cd"]);
    await history.redo();
    expect(ids(store.getSnapshot().nodes)).toEqual(["b", "c", "d"]);
  });

  it("a deletion of many is one call, one change of each list and one undo step, and so is its undo", async () => {
    const { graph, store, history, ctx } = await joined();
    let changes = 0;
    store.subscribe(() => changes++);
    const seq = store.getSnapshot().mutationSeq;
    // "ab" is given but goes with its nodes; "cd" joins two kept nodes and goes on its own.
    await handleDeleteMultiple(ctx, ["a", "b"], ["ab", "cd"]);
    expect(graph.callsOf("deleteItems")).toEqual([[{ nodeIds: ["a", "b"], edgeIds: ["cd"] }]]);
    expect(ids(graph.edges)).toEqual([]);
    expect([changes, store.getSnapshot().mutationSeq - seq]).toEqual([1, 2]);
    expect(history.getSnapshot().undoCount).toBe(1);

    changes = 0;
    await history.undo();
    // Every node and edge in one call, each edge once, the explicit one first.
    const [[restored]] = graph.callsOf("restoreItems") as [[{ nodes: { id: string }[]; edges: { id: string }[] }]];
    expect([ids(restored.nodes), restored.edges.map((e) => e.id)]).toEqual([
      ["a", "b"],
      ["cd", "ab", "ca"],
    ]);
    expect(changes).toBe(1);
    expect(store.getSnapshot().nodes).toEqual(graph.nodes);
    expect(ids(store.getSnapshot().edges)).toEqual(["ab", "ca", "cd"]);
    expect(graph.calls.filter(([op]) => op === "deleteNode" || op === "restoreNode")).toEqual([]);
    await history.redo();
    expect(ids(graph.nodes)).toEqual(["c", "d"]);
    expect(ids(graph.edges)).toEqual([]);
    expect(ids(store.getSnapshot().edges)).toEqual([]);
  });

  it("regions of the selection go in the same step and come back with its undo", async () => {
    const { graph, store, history, shown, ctx } = await joined();
    graph.regions = [makeRegion("r"), makeRegion("kept")];
    await store.reload();
    await handleDeleteMultiple(ctx, ["a"], [], ["r"]);
    expect([ids(graph.nodes), ids(graph.regions), shown]).toEqual([
      ["b", "c", "d"],
      ["kept"],
      ["clear:node,edge,region"],
    ]);
    expect(history.getSnapshot().undoCount).toBe(1);
    await history.undo();
    expect([ids(store.getSnapshot().nodes), ids(store.getSnapshot().regions)]).toEqual([
      ["a", "b", "c", "d"],
      ["kept", "r"],
    ]);
    await history.redo();
    expect(ids(graph.regions)).toEqual(["kept"]);
  });

  it.each([
    ["the deletion", "deleteItems", 0, 4],
    ["its undo", "restoreItems", 1, 2],
  ] as const)("a refused batch (%s) changes nothing and keeps the history", async (_, op, undoCount, left) => {
    const { graph, store, history, ctx } = await joined();
    if (op === "restoreItems") await handleDeleteMultiple(ctx, ["a", "b"], []);
    graph.refuse[op] = "FOREIGN KEY constraint failed";
    if (op === "deleteItems")
      await expect(handleDeleteMultiple(ctx, ["a"], [])).rejects.toBe("FOREIGN KEY constraint failed");
    else await history.undo();
    expect(history.getSnapshot().undoCount).toBe(undoCount);
    expect(store.getSnapshot().nodes).toHaveLength(left);
  });
});

describe("saving nodes", () => {
  it("an update writes the old form back on undo and refreshes the panel", async () => {
    const { graph, history, shown, ctx } = await joined();
    await handleSaveNode(ctx, { id: "b", title: "Demand", x: 300, y: 0, tags: [] });
    expect(graph.nodes.find((n) => n.id === "b")?.title).toBe("Demand");
    await history.undo();
    expect(graph.nodes.find((n) => n.id === "b")?.title).toBe("b");
    expect(shown).toEqual(["node:b", "refresh node:b"]);
  });

  it("a form without id creates the node, shows it, and undo deletes it", async () => {
    const { graph, history, shown, ctx } = await joined();
    await handleSaveNode(ctx, { title: "New", x: 40, y: 50 });
    const created = graph.nodes[graph.nodes.length - 1];
    expect(shown).toEqual([`node:${created.id}`, "scroll:40,50"]);
    await history.undo();
    expect(graph.callsOf("deleteNode")).toEqual([[created.id]]);
  });

  it("a view-only workspace changes nothing, and adding media says why", async () => {
    const { graph, history, ctx } = await joined();
    ctx.readOnly = true;
    const before = graph.calls.length;
    await handleSaveNode(ctx, { id: "a", title: "x", x: 0, y: 0 });
    await handleDeleteNode(ctx, "a");
    await handleDeleteMultiple(ctx, ["a"], ["cd"]);
    handleRemoveLink(ctx, "l1", "a");
    await expect(
      handleAddMedia(ctx, { nodeId: "a", label: "", src: "/x.png", srcType: "file", mediaType: "image" }),
    ).rejects.toThrow(VIEW_ONLY);
    expect(graph.calls.length).toBe(before);
    expect(history.getSnapshot().undoCount).toBe(0);
  });
});

describe("quick connect", () => {
  it("puts a joined node 260 to the right; one undo takes both away and goes back to the source", async () => {
    const graph = new MemoryGraph();
    graph.nodes = [makeNode("s", { x: 10, y: 20 })];
    const { store, history, shown, ctx } = await actionFixture(graph, [
      edgeDef("w", "Weight", [], { defaultValue: "3" }),
      edgeDef("p", "Polarity"),
    ]);
    await handleQuickConnect(ctx, "s", "Effect");
    const created = graph.nodes[1];
    expect(created).toMatchObject({ title: "Effect", x: 270, y: 20 });
    expect(graph.callsOf("createNode")[0][0]).not.toHaveProperty("kind");
    expect(graph.callsOf("createEdge")).toEqual([
      [
        {
          sourceId: "s",
          targetId: created.id,
          sourceHandle: null,
          targetHandle: null,
          paramValues: [
            { paramDefId: "w", value: "3", isEnabled: true },
            { paramDefId: "p", value: null, isEnabled: false },
          ],
        },
      ],
    ]);
    await history.undo();
    expect(graph.calls.slice(-2).map((c) => c[0])).toEqual(["deleteEdge", "deleteNode"]);
    expect(ids(store.getSnapshot().nodes)).toEqual(["s"]);
    expect(store.getSnapshot().edges).toEqual([]);
    expect(shown).toEqual([`node:${created.id}`, "scroll:270,20", "node:s"]);
    await history.redo();
    expect(store.getSnapshot().edges).toHaveLength(1);
  });
});
