import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { BIG_BATCH } from "../store/graphStore";
import { handleInlineNoteChange, handleNodeMove, handleToggleRenderMarkdown, raiseOrders } from "./nodeActions";

const n = (id: string, zOrder: number) => ({ id, zOrder });

describe("raising dragged nodes", () => {
  it.each([
    [
      "orders 5, 1, 3 under a top of 4 become 5, 5, 6",
      [n("a", 5), n("b", 1), n("c", 3), n("o", 4)],
      ["a", "b", "c"],
      [
        { id: "b", from: 1, to: 5 },
        { id: "c", from: 3, to: 6 },
      ],
    ],
    ["a node already on top keeps its order", [n("a", 9), n("o", 4)], ["a"], []],
    ["an equal order is raised", [n("a", 4), n("o", 4)], ["a"], [{ id: "a", from: 4, to: 5 }]],
    [
      "without other nodes the top is 0",
      [n("a", 0), n("b", -2)],
      ["a", "b"],
      [
        { id: "b", from: -2, to: 1 },
        { id: "a", from: 0, to: 2 },
      ],
    ],
  ])("%s", (_, nodes, ids, want) => {
    expect(raiseOrders(nodes, ids)).toEqual(want);
  });
});

describe("dropping many nodes", () => {
  it("stores the positions and raised orders in one call and one change; undo and redo are one step each", async () => {
    const graph = new MemoryGraph();
    graph.nodes = Array.from({ length: 500 }, (_, i) => makeNode(`n${i}`, { x: i, y: 0, zOrder: i % 3 }));
    graph.nodes.push(makeNode("other", { zOrder: 1 }));
    const { store, history, ctx } = await actionFixture(graph);
    let changes = 0;
    store.subscribe(() => changes++);
    const moved = graph.nodes.slice(0, 500).map((node) => ({ id: node.id, x: node.x + 30, y: 40 }));
    const dragged = moved.map((p) => p.id);
    await handleNodeMove(ctx, moved, dragged);
    expect(graph.calls.map(([op]) => op).slice(-1)).toEqual(["moveAndRaiseNodes"]);
    expect(graph.calls.filter(([op]) => op === "setNodeZOrder" || op === "updateNodePositions")).toEqual([]);
    expect(changes).toBe(1);
    const place = (list: typeof graph.nodes) => list.map((x) => [x.id, x.x, x.y, x.zOrder]);
    const after = place(store.getSnapshot().nodes);
    expect(place(graph.nodes)).toEqual(after);
    // The dragged nodes at orders 0 and 1 go above the other node's 1, keeping their stacking; those at 2 stay.
    expect(
      store
        .getSnapshot()
        .nodes.slice(0, 3)
        .map((x) => x.zOrder),
    ).toEqual([2, 169, 2]);
    expect(history.getSnapshot().undoCount).toBe(1);

    changes = 0;
    await history.undo();
    expect([changes, graph.callsOf("moveAndRaiseNodes").length]).toEqual([1, 2]);
    expect(place(store.getSnapshot().nodes)).toEqual(place(graph.nodes));
    expect(
      store
        .getSnapshot()
        .nodes.slice(0, 3)
        .map((x) => [x.x, x.y, x.zOrder]),
    ).toEqual([
      [0, 0, 0],
      [1, 0, 1],
      [2, 0, 2],
    ]);
    await history.redo();
    expect(place(store.getSnapshot().nodes)).toEqual(after);
  });
});

describe("dropping a big selection", () => {
  it("is still one call, one change and one undo step when the change waits for a frame", async () => {
    const graph = new MemoryGraph();
    graph.nodes = Array.from({ length: BIG_BATCH }, (_, i) => makeNode(`n${i}`, { x: i, y: 0, zOrder: 0 }));
    const { store, history, ctx } = await actionFixture(graph);
    let changes = 0;
    store.subscribe(() => changes++);
    const moved = graph.nodes.map((node) => ({ id: node.id, x: node.x + 30, y: 40 }));
    await handleNodeMove(ctx, moved, []);
    expect([changes, graph.callsOf("moveAndRaiseNodes").length, history.getSnapshot().undoCount]).toEqual([1, 1, 1]);
    expect(store.getSnapshot().nodes.map((n) => [n.x, n.y])).toEqual(moved.map((p) => [p.x, p.y]));
    changes = 0;
    await history.undo();
    expect([changes, graph.callsOf("moveAndRaiseNodes").length]).toEqual([1, 2]);
    expect(store.getSnapshot().nodes[7]).toMatchObject({ x: 7, y: 0 });
  });
});

describe("card edits", () => {
  function setup() {
    const graph = new MemoryGraph();
    graph.nodes = [makeNode("n", { kind: "note", description: "text", tags: ["t"] }), makeNode("blank")];
    return actionFixture(graph);
  }

  it.each([
    ["the stored text stores nothing", "n", "text", []],
    ["an empty text on a node without one stores nothing", "blank", "", []],
    ["an empty text stores none", "n", "", [null]],
    ["a new text stores it", "n", "new", ["new"]],
  ])("%s", async (_, id, text, stored) => {
    const { graph, entries, ctx } = await setup();
    handleInlineNoteChange(ctx, id, text);
    expect(graph.callsOf("updateNode").map(([input]) => (input as { description: unknown }).description)).toEqual(
      stored,
    );
    expect(entries).toHaveLength(stored.length);
  });

  it("the note's undo writes the whole old form back", async () => {
    const { graph, entries, ctx } = await setup();
    handleInlineNoteChange(ctx, "n", "new");
    await entries[0].undo();
    expect(graph.callsOf("updateNode")[1][0]).toMatchObject({ id: "n", description: "text", tags: ["t"] });
  });

  it("the Markdown switch flips from on (absent counts as on) and undo flips it back", async () => {
    const { graph, entries, ctx } = await setup();
    handleToggleRenderMarkdown(ctx, "n");
    await entries[0].undo();
    expect(graph.callsOf("setNodeRenderMarkdown")).toEqual([
      ["n", false],
      ["n", true],
    ]);
  });
});
