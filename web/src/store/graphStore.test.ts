import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeEdge, makeMedia, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { GraphStore, TOUCH_MS } from "./graphStore";
import { mediaRevisionQuery } from "./mediaRevision";

async function loaded(graph: MemoryGraph, guest = false): Promise<GraphStore> {
  const store = new GraphStore(graph.api, guest);
  await store.start();
  return store;
}

function seed(): MemoryGraph {
  const g = new MemoryGraph();
  g.nodes = [makeNode("a", { x: 10, y: 10 }), makeNode("b"), makeNode("c")];
  g.edges = [makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c"), makeEdge("ca", "c", "a")];
  g.regions = [makeRegion("r")];
  return g;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-06-16T12:00:00Z"));
});
afterEach(() => vi.useRealTimers());

describe("first load and reload", () => {
  it("loads the three lists together and settles loading", async () => {
    const store = await loaded(seed());
    const s = store.getSnapshot();
    expect(s.loading).toBe(false);
    expect(s.loadError).toBeNull();
    expect([s.nodes.length, s.edges.length, s.regions.length]).toEqual([3, 3, 1]);
    expect(s.mutationSeq).toBe(0);
  });

  it("keeps the lists empty and reports the message when a getter fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const g = seed();
    g.refuse.getAllEdges = "No active tab";
    const s = (await loaded(g)).getSnapshot();
    expect(s).toMatchObject({ loading: false, loadError: "No active tab", nodes: [], edges: [], regions: [] });
  });

  it("loads only once per store", async () => {
    const g = seed();
    const store = await loaded(g);
    await store.start();
    expect(g.callsOf("getAllNodes")).toHaveLength(1);
  });

  it("local reload of an unchanged graph gives new lists holding the same objects, without a mutation", async () => {
    const store = await loaded(seed());
    const before = store.getSnapshot();
    await store.reload();
    const after = store.getSnapshot();
    expect(after.nodes).not.toBe(before.nodes);
    after.nodes.forEach((n, i) => expect(n).toBe(before.nodes[i]));
    after.edges.forEach((e, i) => expect(e).toBe(before.edges[i]));
    expect(after.mutationSeq).toBe(0);
  });

  it("a failed reload rejects and leaves the lists as they were", async () => {
    const g = seed();
    const store = await loaded(g);
    const before = store.getSnapshot();
    g.refuse.getAllRegions = "database is locked";
    await expect(store.reload()).rejects.toBe("database is locked");
    expect(store.getSnapshot().nodes).toBe(before.nodes);
  });
});

describe("local mode", () => {
  it("deleteNode removes the node and its edges after the answer, raising mutationSeq per list", async () => {
    const store = await loaded(seed());
    await store.deleteNode("a");
    const s = store.getSnapshot();
    expect(s.nodes.map((n) => n.id)).toEqual(["b", "c"]);
    expect(s.edges.map((e) => e.id)).toEqual(["bc"]);
    expect(s.mutationSeq).toBe(2);
  });

  it("a failed change rejects with the API's text and leaves the copy untouched", async () => {
    const g = seed();
    const store = await loaded(g);
    const before = store.getSnapshot();
    g.refuse.deleteNode = "No active tab";
    await expect(store.deleteNode("a")).rejects.toBe("No active tab");
    expect(store.getSnapshot()).toBe(before);
    expect(g.callsOf("getAllNodes")).toHaveLength(1);
  });

  it.each([
    ["setNodeRenderMarkdown", "renderMarkdown"],
    ["setNodeShowThumbnail", "showThumbnail"],
  ] as const)("%s sets its flag first and keeps it when the call fails", async (op, field) => {
    const g = seed();
    const store = await loaded(g);
    g.refuse[op] = "No active tab";
    await expect(store[op]("b", false)).rejects.toBe("No active tab");
    expect(store.getSnapshot().nodes.find((n) => n.id === "b")![field]).toBe(false);
  });

  it("restore replaces the record with its id or appends it", async () => {
    const g = seed();
    const store = await loaded(g);
    await store.restoreNode(makeNode("a", { title: "again" }));
    await store.restoreEdge(makeEdge("new", "a", "c"));
    const s = store.getSnapshot();
    expect(s.nodes.map((n) => [n.id, n.title])).toEqual([
      ["a", "again"],
      ["b", "b"],
      ["c", "c"],
    ]);
    expect(s.edges.map((e) => e.id)).toEqual(["ab", "bc", "ca", "new"]);
  });

  it("updatePositions and reconnectEdge follow the answer", async () => {
    const store = await loaded(seed());
    await store.updatePositions([{ id: "b", x: 5, y: 6 }]);
    const edge = await store.reconnectEdge("ab", "a", "c", "right");
    expect(store.getSnapshot().nodes.find((n) => n.id === "b")).toMatchObject({ x: 5, y: 6 });
    expect(edge).toMatchObject({ sourceId: "a", targetId: "c", sourceHandle: "right", targetHandle: null });
    expect(store.getSnapshot().edges[0]).toEqual(edge);
  });

  it("addMedia and updateMedia stamp the media revision", async () => {
    const store = await loaded(seed());
    expect(mediaRevisionQuery("m-unseen")).toBe("");
    const media = await store.addMedia({ nodeId: "a", label: "", src: "/x.png", srcType: "file", mediaType: "image" });
    expect(mediaRevisionQuery(media.id)).toBe(`_cb=${Date.now()}`);
    expect(store.getSnapshot().nodes[0].media).toEqual([media]);
    vi.setSystemTime(Date.now() + 5000);
    await store.updateMedia(media.id, "a", null, "/y.png", "file");
    expect(mediaRevisionQuery(media.id)).toBe(`_cb=${Date.now()}`);
    expect(store.getSnapshot().nodes[0].media[0].src).toBe("/y.png");
  });
});

describe("reorderMedia", () => {
  async function withMedia(orders: number[]) {
    const g = new MemoryGraph();
    g.nodes = [makeNode("a", { media: orders.map((o, i) => makeMedia(`m${i}`, "a", o)) })];
    return { g, store: await loaded(g) };
  }
  const order = (store: GraphStore) => store.getSnapshot().nodes[0].media.map((m) => [m.id, m.sortOrder]);

  it.each([
    ["the first item up", "m0", "up"],
    ["the last item down", "m2", "down"],
    ["an unknown item", "mx", "up"],
  ])("moving %s changes nothing and calls nothing", async (_label, id, dir) => {
    const { g, store } = await withMedia([0, 1, 2]);
    const before = store.getSnapshot();
    await store.reorderMedia("a", id, dir);
    expect(store.getSnapshot()).toBe(before);
    expect(g.callsOf("updateNodeMediaSortOrder")).toEqual([]);
  });

  it("swaps neighbours and writes only the two swapped items", async () => {
    const { g, store } = await withMedia([0, 1, 2]);
    await store.reorderMedia("a", "m1", "down");
    expect(order(store)).toEqual([
      ["m0", 0],
      ["m2", 1],
      ["m1", 2],
    ]);
    expect(g.callsOf("updateNodeMediaSortOrder")).toEqual([
      ["m2", 1],
      ["m1", 2],
    ]);
  });

  it("renumbers 0, 0, 5 as a whole when the third moves up", async () => {
    const { g, store } = await withMedia([0, 0, 5]);
    await store.reorderMedia("a", "m2", "up");
    expect(order(store)).toEqual([
      ["m0", 0],
      ["m2", 1],
      ["m1", 2],
    ]);
    expect(g.callsOf("updateNodeMediaSortOrder")).toEqual([
      ["m2", 1],
      ["m1", 2],
    ]);
  });

  it("keeps the new order when a write fails", async () => {
    const { g, store } = await withMedia([0, 1]);
    g.refuse.updateNodeMediaSortOrder = "disk I/O error";
    await expect(store.reorderMedia("a", "m1", "up")).rejects.toBe("disk I/O error");
    expect(order(store)).toEqual([
      ["m1", 0],
      ["m0", 1],
    ]);
  });
});

describe("guest mode", () => {
  it("keeps a moved node's new position against a reload within the touch window, then takes the host's", async () => {
    const g = seed();
    const store = await loaded(g, true);
    const hostCopy = structuredClone(g.nodes);
    const move = store.updatePositions([{ id: "a", x: 99, y: 98 }]);
    expect(store.getSnapshot().nodes[0]).toMatchObject({ x: 99, y: 98 });
    await move;
    g.nodes = hostCopy; // an answer prepared before the move reached the host
    vi.setSystemTime(Date.now() + TOUCH_MS - 1);
    await store.reload();
    expect(store.getSnapshot().nodes[0]).toMatchObject({ x: 99, y: 98 });
    vi.setSystemTime(Date.now() + 2);
    await store.reload();
    expect(store.getSnapshot().nodes[0]).toMatchObject({ x: 10, y: 10 });
  });

  it("a list folded in before a later answer is folded again when the copy changed meanwhile", async () => {
    const g = seed();
    let gate: Promise<void> = Promise.resolve();
    const store = new GraphStore({ ...g.api, getAllEdges: () => gate.then(() => g.api.getAllEdges()) }, true);
    await store.start();
    let release = () => {};
    gate = new Promise((resolve) => (release = resolve));
    const reloading = store.reload();
    // The nodes are in and folded; the edges are still on their way when the guest moves a card.
    await new Promise((resolve) => setTimeout(resolve, 0));
    const untouched = store.getSnapshot().nodes[1];
    await store.updatePositions([{ id: "a", x: 99, y: 98 }]);
    release();
    await reloading;
    expect(store.getSnapshot().nodes[0]).toMatchObject({ x: 99, y: 98 });
    expect(store.getSnapshot().nodes[1]).toBe(untouched);
  });

  it("takes a peer's new node; keeps a fresh local item the host lacks; a deleted item comes back while the host still holds it", async () => {
    const g = seed();
    const store = await loaded(g, true);
    g.nodes.push(makeNode("peer"));
    await store.setNodeZOrder("b", 7);
    g.nodes = g.nodes.filter((n) => n.id !== "b"); // the host answers without b
    await store.deleteNode("c");
    g.nodes.push(makeNode("c")); // ...and still with c
    await store.reload();
    expect(
      store
        .getSnapshot()
        .nodes.map((n) => n.id)
        .sort(),
    ).toEqual(["a", "b", "c", "peer"]);
    expect(store.getSnapshot().nodes.find((n) => n.id === "b")!.zOrder).toBe(7);
    g.nodes = g.nodes.filter((n) => n.id !== "c");
    vi.setSystemTime(Date.now() + TOUCH_MS);
    await store.reload();
    expect(store.getSnapshot().nodes.map((n) => n.id)).not.toContain("c");
  });

  it("deleteNode removes the node and its edges before the call", async () => {
    const g = seed();
    const store = await loaded(g, true);
    const pending = store.deleteNode("a");
    expect(store.getSnapshot().nodes.map((n) => n.id)).toEqual(["b", "c"]);
    expect(store.getSnapshot().edges.map((e) => e.id)).toEqual(["bc"]);
    await pending;
    expect(store.getSnapshot().mutationSeq).toBe(2);
  });

  it("applies an update's fields before the call, then takes the answer", async () => {
    const g = seed();
    g.nodes[0] = makeNode("a", { tags: ["keep"], description: "old", color: "#111111" });
    const store = await loaded(g, true);
    const pending = store.updateNode({
      id: "a",
      title: "T",
      x: 1,
      y: 2,
      paramValues: [{ paramDefId: "d1", isEnabled: true, showOnCard: false }],
    });
    expect(store.getSnapshot().nodes[0]).toMatchObject({
      title: "T",
      x: 1,
      y: 2,
      description: null,
      color: null,
      tags: ["keep"],
      paramValues: [{ id: "opt-a-0", nodeId: "a", paramDefId: "d1", value: null, isEnabled: true, showOnCard: false }],
    });
    const answer = await pending;
    expect(store.getSnapshot().nodes[0]).toEqual(answer);
  });

  it("a refused change reloads first, then rejects with the error it received", async () => {
    const g = seed();
    const store = await loaded(g, true);
    g.refuse.deleteEdge = "DELETE /api/edges/ab → HTTP 403";
    await expect(store.deleteEdge("ab")).rejects.toBe("DELETE /api/edges/ab → HTTP 403");
    expect(g.callsOf("getAllEdges")).toHaveLength(2);
    // The host still holds the edge: it comes back at once.
    expect(store.getSnapshot().edges.map((e) => e.id)).toContain("ab");
  });

  it("a refused update keeps the unconfirmed local state while the touch is fresh", async () => {
    const g = seed();
    const store = await loaded(g, true);
    g.refuse.updateRegion = "PATCH /api/regions/r → HTTP 403";
    await expect(store.updateRegion({ id: "r", title: "mine", x: 1, y: 2, width: 3, height: 4 })).rejects.toBe(
      "PATCH /api/regions/r → HTTP 403",
    );
    expect(store.getSnapshot().regions[0]).toMatchObject({ title: "mine", color: null });
  });

  it("an operation without a guest step rejects without a reload", async () => {
    const g = seed();
    const store = await loaded(g, true);
    g.refuse.createNode = "POST /api/nodes → HTTP 403";
    await expect(store.addNode({ title: "x", x: 0, y: 0 })).rejects.toBe("POST /api/nodes → HTTP 403");
    expect(g.callsOf("getAllNodes")).toHaveLength(1);
  });
});

describe("pins and region flags", () => {
  it("set the record before the call, keep it when the call is refused, and read as sets that stay while unchanged", async () => {
    const g = seed();
    const store = await loaded(g);
    const before = store.itemSets();
    expect(store.itemSets()).toBe(before);

    await store.setNodePinned("a", true);
    await store.setRegionLocked("r", true);
    const after = store.itemSets();
    expect([...after.pinnedNodeIds, ...after.lockedRegionIds]).toEqual(["a", "r"]);
    expect(after.pinnedExpandIds).toBe(before.pinnedExpandIds);
    expect(after.minimizedRegionIds).toBe(before.minimizedRegionIds);
    expect(g.callsOf("setNodePinned")).toEqual([["a", true]]);

    g.refuse.setRegionMinimized = "refused";
    const minimise = store.setRegionMinimized("r", true);
    expect(store.getSnapshot().regions[0].isMinimized).toBe(true);
    await expect(minimise).rejects.toThrow("refused");
    expect(store.itemSets().minimizedRegionIds).toEqual(new Set(["r"]));

    // A reload brings the stored flags back; a moved node alone leaves the sets as they are.
    await store.reload();
    expect(store.itemSets().minimizedRegionIds).toEqual(new Set());
    const sets = store.itemSets();
    await store.updatePositions([{ id: "b", x: 5, y: 5 }]);
    expect(store.itemSets()).toBe(sets);
  });
});
