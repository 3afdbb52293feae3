import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import {
  handleDeleteRegion,
  handleRegionAutoFit,
  handleSaveRegion,
  handleWrapSelectionInRegion,
} from "./regionEditActions";

function setup() {
  const graph = new MemoryGraph();
  // Their own sizes do not change the frame.
  graph.nodes = [
    makeNode("a", { x: 0, y: 0, width: 400, height: 300 }),
    makeNode("b", { x: 300, y: 100, width: 400, height: 300 }),
    makeNode("far", { x: 2000, y: 2000 }),
  ];
  graph.regions = [makeRegion("r", { title: "Old", x: 10, y: 20, width: 100, height: 100, color: "#00ff00" })];
  return actionFixture(graph);
}

describe("framing regions", () => {
  it("wrapping frames the nodes as 200 x 80 boxes with margin and header, and undo deletes it", async () => {
    const { graph, history, shown, ctx } = await setup();
    await handleWrapSelectionInRegion(ctx, ["a", "b", "missing"]);
    expect(graph.callsOf("createRegion")).toEqual([
      [{ title: "", x: -24, y: -52, width: 548, height: 256, color: null }],
    ]);
    const id = graph.regions[1].id;
    await history.undo();
    await history.redo();
    expect(shown).toEqual([`region:${id}`, "clear:region", `region:${id}`]);
    expect(graph.regions.map((r) => r.id)).toEqual(["r", id]);
  });

  it("wrapping nothing listed does nothing", async () => {
    const { graph, history, ctx } = await setup();
    await handleWrapSelectionInRegion(ctx, ["missing"]);
    expect(graph.callsOf("createRegion")).toEqual([]);
    expect(history.getSnapshot().undoCount).toBe(0);
  });

  it("auto-fit frames the nodes whose own centre lies inside, and undo writes the old frame", async () => {
    const { graph, history, ctx } = await setup();
    // a's centre (200, 150) is inside; with the default box it would be (100, 40), outside.
    graph.regions[0] = makeRegion("r", { title: "Old", x: 150, y: 100, width: 100, height: 100, color: "#00ff00" });
    const { store } = ctx;
    await store.reload();
    await handleRegionAutoFit(ctx, "r");
    expect(graph.regions[0]).toMatchObject({ x: -24, y: -52, width: 248, height: 156, title: "Old", color: "#00ff00" });
    await history.undo();
    expect(graph.regions[0]).toMatchObject({ x: 150, y: 100, width: 100, height: 100 });
  });

  it("a panel save keeps the stored geometry; an unlisted region records no step", async () => {
    const { graph, history, ctx } = await setup();
    await handleSaveRegion(ctx, { id: "r", title: "New", x: 999, y: 999, width: 1, height: 1, color: null });
    expect(graph.regions[0]).toMatchObject({ title: "New", x: 10, y: 20, width: 100, height: 100 });
    await history.undo();
    expect(graph.regions[0]).toMatchObject({ title: "Old", color: "#00ff00" });
    graph.regions.push(makeRegion("late"));
    await handleSaveRegion(ctx, { id: "late", title: "L", x: 0, y: 0, width: 10, height: 10 });
    // A push would have dropped the step that can be redone.
    expect(history.getSnapshot().canRedo).toBe(true);
    expect(history.getSnapshot().undoCount).toBe(0);
  });

  it("a deleted region leaves the view's flags; undo restores it and shows it", async () => {
    const { graph, history, shown, ctx } = await setup();
    await handleDeleteRegion(ctx, "r");
    expect(graph.regions).toEqual([]);
    expect(graph.nodes).toHaveLength(3);
    await history.undo();
    expect(graph.regions.map((r) => r.id)).toEqual(["r"]);
    expect(shown).toEqual(["clear:region", "region:r"]);
  });
});
