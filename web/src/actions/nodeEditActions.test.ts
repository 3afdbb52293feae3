import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, MemoryGraph } from "../test/memoryGraphApi";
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

  it("an edge between two deleted nodes comes back once, beside an edge deleted on its own", async () => {
    const { graph, store, history, ctx } = await joined();
    // "ab" is given but goes with its nodes; "cd" joins two kept nodes and goes on its own.
    await handleDeleteMultiple(ctx, ["a", "b"], ["ab", "cd"]);
    expect(ids(graph.edges)).toEqual([]);
    expect(history.getSnapshot().undoCount).toBe(1);
    await history.undo();
    expect(graph.callsOf("restoreEdge").map(([e]) => (e as { id: string }).id)).toEqual(["cd", "ab", "ca"]);
    expect(ids(store.getSnapshot().edges)).toEqual(["ab", "ca", "cd"]);
    // Edges are restored only once both nodes are back.
    const ops = graph.calls.map((c) => c[0]);
    expect(ops.lastIndexOf("restoreNode")).toBeLessThan(ops.indexOf("restoreEdge"));
    await history.redo();
    expect(ids(graph.nodes)).toEqual(["c", "d"]);
    expect(ids(graph.edges)).toEqual([]);
  });

  it("a refused deletion pushes nothing and leaves the view", async () => {
    const { graph, history, shown, ctx } = await joined();
    graph.refuse.deleteNode = "Query returned no rows";
    await expect(handleDeleteMultiple(ctx, ["a"], [])).rejects.toBe("Query returned no rows");
    expect(history.getSnapshot().undoCount).toBe(0);
    expect(shown).toEqual([]);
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
