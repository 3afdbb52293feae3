import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeMedia, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { handlePaste, type PasteDeps } from "./paste";
import { buildPayload, selectionCardIds, splitSelectionIds, type FlagSets } from "./payload";

const NO_FLAGS: FlagSets = {
  pinnedNodeIds: new Set(),
  pinnedExpandIds: new Set(),
  lockedRegionIds: new Set(),
  minimizedRegionIds: new Set(),
};

describe("building a payload", () => {
  // Region "outer" holds a and b by their centres, and the smaller region "inner"; the box of
  // "edge-in" overlaps it with the centre outside; c lies far away.
  const graph = {
    nodes: [
      makeNode("a", { x: 10, y: 10 }),
      makeNode("b", { x: 150, y: 150 }),
      makeNode("edge-in", { x: 300, y: 250, width: 200, height: 200 }),
      makeNode("c", { x: 900, y: 900 }),
    ],
    edges: [makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c"), makeEdge("ca", "c", "a")],
    regions: [
      makeRegion("outer", { x: 0, y: 0, width: 400, height: 300 }),
      makeRegion("inner", { x: 250, y: 20, width: 100, height: 100 }),
    ],
  };
  const ids = (p: ReturnType<typeof buildPayload>) =>
    p && { nodes: p.nodes.map((n) => n.id), edges: p.edges.map((e) => e.id), regions: p.regions.map((r) => r.id) };

  it.each([
    [
      "a region: the nodes whose centre is inside and the edges among them, no inner region",
      ["outer"],
      {
        nodes: ["a", "b"],
        edges: ["ab"],
        regions: ["outer"],
      },
    ],
    [
      "two nodes bring the edge between them, not the one to a node left out",
      ["b", "a"],
      {
        nodes: ["a", "b"],
        edges: ["ab"],
        regions: [],
      },
    ],
    [
      "a region with no node centre inside copies itself alone",
      ["inner"],
      {
        nodes: [],
        edges: [],
        regions: ["inner"],
      },
    ],
    ["unknown node ids are dropped", ["c", "gone"], { nodes: ["c"], edges: [], regions: [] }],
  ])("%s", (_name, cardIds, want) => {
    expect(ids(buildPayload(graph, NO_FLAGS, cardIds))).toEqual(want);
  });

  it("has no payload without a node id or a region, and carries the flags of what it copies", () => {
    expect(buildPayload(graph, NO_FLAGS, [])).toBeNull();
    expect(buildPayload(graph, NO_FLAGS, ["ab"])).toBeNull();
    const flags: FlagSets = {
      pinnedNodeIds: new Set(["a", "c"]),
      pinnedExpandIds: new Set(["b"]),
      lockedRegionIds: new Set(["outer", "inner"]),
      minimizedRegionIds: new Set(["inner"]),
    };
    const p = buildPayload(graph, flags, ["outer"])!;
    expect([p.pinnedNodeIds, p.pinnedExpandIds, p.lockedRegionIds, p.minimizedRegionIds]).toEqual([
      ["a"],
      ["b"],
      ["outer"],
      [],
    ]);
  });

  it("sorts ids by kind and takes the canvas selection before the single selections", () => {
    expect(splitSelectionIds(graph, ["a", "outer", "ab", "x"])).toEqual({
      nodeIds: ["a", "x"],
      edgeIds: ["ab"],
      regionIds: ["outer"],
    });
    const single = { selectedNodeId: "a", selectedEdgeId: null, selectedRegionId: "outer" };
    expect(selectionCardIds({ canvas: { nodeIds: [], edgeIds: [] }, ...single })).toEqual(["a", "outer"]);
    expect(selectionCardIds({ canvas: { nodeIds: ["b"], edgeIds: [] }, ...single })).toEqual(["b"]);
  });
});

/** A workspace over an in-memory graph: the real store and history, which hold the flags on the records. */
async function workspace(graph: MemoryGraph) {
  const f = await actionFixture(graph);
  const deps: PasteDeps = { store: f.store, push: f.ctx.history.push };
  const sets = {
    get pinned() {
      return f.store.itemSets().pinnedNodeIds;
    },
    get locked() {
      return f.store.itemSets().lockedRegionIds;
    },
    get minimized() {
      return f.store.itemSets().minimizedRegionIds;
    },
  };
  return { ...f, sets, deps };
}

describe("pasting", () => {
  function source() {
    const graph = new MemoryGraph();
    graph.nodes = [
      makeNode("p", {
        title: "P",
        x: 10,
        y: 20,
        width: 300,
        height: null,
        renderMarkdown: false,
        links: [{ id: "l", nodeId: "p", url: "https://example.com", label: "site" }],
        media: [makeMedia("m", "p", 0)],
        isPinned: true,
      }),
      makeNode("q", { title: "Q", x: 100, y: 100 }),
    ];
    graph.edges = [makeEdge("pq", "p", "q", { sourceHandle: "r", targetHandle: "l", label: "note", color: "#f00" })];
    graph.regions = [
      makeRegion("box", { title: "Box", x: 0, y: 0, width: 400, height: 300, isLocked: true, isMinimized: true }),
    ];
    return graph;
  }

  it("puts every paste of one clipboard 40 right of and below the copied items, with what hangs on the nodes", async () => {
    const graph = source();
    const w = await workspace(graph);
    const flags = { ...NO_FLAGS, pinnedNodeIds: new Set(["p"]) };
    const payload = buildPayload(w.store.getSnapshot(), flags, ["p", "q"])!;
    await handlePaste(w.deps, payload);
    await handlePaste(w.deps, payload);
    const made = graph.nodes.filter((n) => !["p", "q"].includes(n.id));
    expect(made.map((n) => [n.title, n.x, n.y])).toEqual([
      ["P", 50, 60],
      ["Q", 140, 140],
      ["P", 50, 60],
      ["Q", 140, 140],
    ]);
    const firstP = made[0].id;
    expect(graph.callsOf("addNodeLink")[0]).toEqual([{ nodeId: firstP, url: "https://example.com", label: "site" }]);
    expect(graph.callsOf("addNodeMedia")[0]).toEqual([
      { nodeId: firstP, label: "m", src: "/m.png", srcType: "file", mediaType: "image", showOnCard: true },
    ]);
    expect(graph.callsOf("setNodeSize")[0]).toEqual([firstP, 300, null]);
    expect(graph.callsOf("setNodeRenderMarkdown")[0]).toEqual([firstP, false]);
    expect(graph.callsOf("setNodePinned")).toEqual([
      [firstP, true],
      [made[2].id, true],
    ]);
    expect(w.sets.pinned).toEqual(new Set(["p", firstP, made[2].id]));
    // The edge keeps its handles; its note and colour stay behind.
    const edge = graph.callsOf("createEdge")[0][0];
    expect(edge).toEqual({
      sourceId: firstP,
      targetId: made[1].id,
      sourceHandle: "r",
      targetHandle: "l",
      paramValues: [],
    });
    expect(w.entries).toHaveLength(2);
    // Undone and redone, the pasted node is pinned again.
    await w.history.undo();
    expect(w.sets.pinned).toEqual(new Set(["p", firstP]));
    await w.history.redo();
    expect(w.sets.pinned).toEqual(new Set(["p", firstP, made[2].id]));
  });

  it("a locked, minimised region comes back so with no step of its own; one undo removes the paste, redo brings it back", async () => {
    const graph = source();
    const w = await workspace(graph);
    const flags = { ...NO_FLAGS, lockedRegionIds: new Set(["box"]), minimizedRegionIds: new Set(["box"]) };
    await handlePaste(w.deps, buildPayload(w.store.getSnapshot(), flags, ["box"])!);
    const copy = graph.regions[1];
    expect([copy.x, copy.y, copy.isLocked, copy.isMinimized]).toEqual([40, 40, true, true]);
    expect([w.sets.locked.has(copy.id), w.sets.minimized.has(copy.id)]).toEqual([true, true]);
    expect(w.entries).toHaveLength(1);
    expect(graph.nodes).toHaveLength(4);
    expect(graph.edges).toHaveLength(2);

    await w.history.undo();
    expect([graph.nodes.length, graph.edges.length, graph.regions.length]).toEqual([2, 1, 1]);
    expect([w.sets.locked.has(copy.id), w.sets.minimized.has(copy.id)]).toEqual([false, false]);
    expect(w.history.getSnapshot().undoCount).toBe(0);

    await w.history.redo();
    expect([graph.nodes.length, graph.edges.length, graph.regions.length]).toEqual([4, 2, 2]);
    expect([w.sets.locked.has(copy.id), w.sets.minimized.has(copy.id)]).toEqual([true, true]);
    expect(w.entries).toHaveLength(1);
    expect(w.history.getSnapshot().undoCount).toBe(1);
  });

  it("a failing step stops the paste with no undo step, keeping what was made", async () => {
    const graph = source();
    const w = await workspace(graph);
    graph.refuse.createEdge = "boom";
    await expect(handlePaste(w.deps, buildPayload(w.store.getSnapshot(), NO_FLAGS, ["p", "q"])!)).rejects.toBe("boom");
    expect(graph.nodes).toHaveLength(4);
    expect(graph.callsOf("createRegion")).toEqual([]);
    expect(w.entries).toHaveLength(0);
  });
});
