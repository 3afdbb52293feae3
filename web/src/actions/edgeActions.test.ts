import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { edgeValue } from "../test/presetFixtures";
import {
  handleDeleteEdge,
  handleEdgeLabelChange,
  handleEdgeReconnect,
  handleEdgeWaypointsChange,
  handleFlipEdge,
  handleSaveEdge,
} from "./edgeActions";

function setup() {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("a"), makeNode("b"), makeNode("c")];
  graph.edges = [
    makeEdge("ab", "a", "b", {
      label: "old",
      color: "#123456",
      sourceHandle: "right",
      targetHandle: null,
      waypoints: [{ x: 1, y: 2 }],
      paramValues: [edgeValue("ab", "w", "5", true)],
    }),
  ];
  return actionFixture(graph);
}

describe("edge actions", () => {
  it("a quick note keeps the values and colour; undo writes the old note back", async () => {
    const { graph, entries, ctx } = await setup();
    await handleEdgeLabelChange(ctx, "ab", "lag");
    expect(graph.callsOf("updateEdge")).toEqual([
      [{ id: "ab", paramValues: [{ paramDefId: "w", value: "5", isEnabled: true }], label: "lag", color: "#123456" }],
    ]);
    await entries[0].undo();
    expect(graph.callsOf("updateEdge")[1][0]).toMatchObject({ label: "old" });
  });

  it("a refused waypoint store records no undo step", async () => {
    const { graph, entries, ctx } = await setup();
    graph.refuse.updateEdgeWaypoints = "Edge waypoints isn't available in a shared session.";
    await expect(handleEdgeWaypointsChange(ctx, "ab", [{ x: 5, y: 5 }])).rejects.toBe(
      "Edge waypoints isn't available in a shared session.",
    );
    expect(entries).toHaveLength(0);
  });

  it("a stored waypoint list undoes to the old one and clears to null", async () => {
    const { graph, entries, ctx } = await setup();
    await handleEdgeWaypointsChange(ctx, "ab", null);
    await entries[0].undo();
    await entries[0].redo();
    expect(graph.callsOf("updateEdgeWaypoints")).toEqual([
      [{ id: "ab", waypoints: null }],
      [{ id: "ab", waypoints: [{ x: 1, y: 2 }] }],
      [{ id: "ab", waypoints: null }],
    ]);
  });

  it("a reconnection undoes to the old ends and handles", async () => {
    const { graph, entries, ctx } = await setup();
    await handleEdgeReconnect(ctx, "ab", "a", "c", "right", "left");
    await entries[0].undo();
    expect(graph.callsOf("reconnectEdge")).toEqual([
      ["ab", "a", "c", "right", "left"],
      ["ab", "a", "b", "right", null],
    ]);
  });

  it("a deletion clears the edge from the view and undo restores the full record", async () => {
    const { graph, store, entries, cleared, ctx } = await setup();
    const record = store.getSnapshot().edges[0];
    await handleDeleteEdge(ctx, "ab");
    expect(cleared).toEqual(["ab"]);
    expect(store.getSnapshot().edges).toEqual([]);
    await entries[0].undo();
    expect(graph.callsOf("restoreEdge")).toEqual([[record]]);
    expect(store.getSnapshot().edges.map((e) => e.id)).toEqual(["ab"]);
  });

  it("a panel save undoes to the stored form; an unlisted edge records no step", async () => {
    const { graph, history, shown, ctx } = await setup();
    await handleSaveEdge(ctx, { id: "ab", paramValues: [], label: "new", color: null });
    await history.undo();
    expect(graph.callsOf("updateEdge")[1][0]).toEqual({
      id: "ab",
      paramValues: [{ paramDefId: "w", value: "5", isEnabled: true }],
      label: "old",
      color: "#123456",
    });
    expect(shown).toEqual(["edge:ab", "refresh edge:ab"]);
    graph.edges.push(makeEdge("x", "a", "c"));
    await handleSaveEdge(ctx, { id: "x", label: "unlisted" });
    expect(history.getSnapshot().undoCount).toBe(0);
  });

  it("a flip swaps ends and handles, the panel follows, and undo swaps back", async () => {
    const { graph, history, shown, ctx } = await setup();
    await handleFlipEdge(ctx, "ab");
    expect(graph.edges[0]).toMatchObject({ sourceId: "b", targetId: "a", sourceHandle: null, targetHandle: "right" });
    await history.undo();
    expect(graph.callsOf("reconnectEdge")).toEqual([
      ["ab", "b", "a", null, "right"],
      ["ab", "a", "b", "right", null],
    ]);
    expect(shown).toEqual(["refresh edge:ab", "refresh edge:ab"]);
  });
});
