import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { handleRegionFlag, handleRegionMove, handleRegionResize } from "./regionActions";

async function setup() {
  const graph = new MemoryGraph();
  graph.regions = [makeRegion("r", { title: "Shipping", x: 10, y: 20, width: 400, height: 300, color: "#ff0000" })];
  return actionFixture(graph);
}

describe("region moves and resizes", () => {
  it("store the editable part once, with one undo step that writes the old form back", async () => {
    const { graph, history, ctx } = await setup();
    await handleRegionMove(ctx, "r", 50, 60);
    await handleRegionResize(ctx, "r", 50, 60, 500, 320);
    expect(graph.callsOf("updateRegion")).toEqual([
      [{ id: "r", title: "Shipping", x: 50, y: 60, width: 400, height: 300, color: "#ff0000" }],
      [{ id: "r", title: "Shipping", x: 50, y: 60, width: 500, height: 320, color: "#ff0000" }],
    ]);
    expect(history.getSnapshot().undoCount).toBe(2);
    await history.undo();
    await history.undo();
    expect(graph.regions[0]).toMatchObject({ x: 10, y: 20, width: 400, height: 300 });
  });

  it("do nothing when nothing changed or the region is unknown", async () => {
    const { graph, history, ctx } = await setup();
    await handleRegionMove(ctx, "r", 10, 20);
    await handleRegionResize(ctx, "r", 10, 20, 400, 300);
    await handleRegionMove(ctx, "missing", 1, 2);
    expect(graph.callsOf("updateRegion")).toEqual([]);
    expect(history.getSnapshot().undoCount).toBe(0);
  });
});

describe("region flags", () => {
  async function flagged() {
    const graph = new MemoryGraph();
    graph.regions = [makeRegion("r")];
    graph.refuse.setRegionLocked = "refused";
    return actionFixture(graph);
  }
  const has = (f: Awaited<ReturnType<typeof flagged>>, key: "isLocked" | "isMinimized") =>
    f.store.getSnapshot().regions[0][key];

  it("minimising and undoing is one entry", async () => {
    const f = await flagged();
    handleRegionFlag(f.ctx, "minimized", "r", true);
    expect(has(f, "isMinimized")).toBe(true);
    expect(f.history.getSnapshot().undoCount).toBe(1);
    await f.history.undo();
    expect(has(f, "isMinimized")).toBe(false);
    expect(f.graph.callsOf("setRegionMinimized")).toEqual([
      ["r", true],
      ["r", false],
    ]);
    expect(f.history.getSnapshot()).toMatchObject({ undoCount: 0, canRedo: true });
  });

  it("pushes nothing for the current value, which still counts as a change; a refusal keeps the new value", async () => {
    const f = await flagged();
    const seq = f.store.getSnapshot().mutationSeq;
    handleRegionFlag(f.ctx, "minimized", "r", false);
    expect(f.history.getSnapshot().undoCount).toBe(0);
    expect(f.store.getSnapshot().mutationSeq).toBe(seq + 1);
    handleRegionFlag(f.ctx, "locked", "r", true);
    await Promise.resolve();
    expect(f.graph.callsOf("setRegionLocked")).toEqual([["r", true]]);
    expect(has(f, "isLocked")).toBe(true);
    expect(f.history.getSnapshot().undoCount).toBe(1);
  });
});
