import { afterEach, describe, expect, it, vi } from "vitest";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import * as sel from "./selection";
import { FLASH_MS, WorkspaceStore, type ViewCommand } from "./workspaceStore";

describe("the workspace store's selection", () => {
  it("holds one value through its transitions and tells its listeners only of real changes", () => {
    const ws = new WorkspaceStore();
    const heard = vi.fn();
    const stop = ws.subscribe(heard);
    expect(ws.getSelection()).toBe(sel.EMPTY_SELECTION);

    const node = makeNode("a");
    ws.select((s) => sel.selectNode(s, node));
    expect(ws.getSelection()).toMatchObject({ selectedNodeId: "a", panel: { kind: "editNode", node } });
    const edge = makeEdge("e", "a", "b");
    ws.select((s) => sel.selectEdge(s, edge));
    expect(ws.getSelection()).toMatchObject({ selectedNodeId: null, selectedEdgeId: "e", panel: { kind: "editEdge" } });
    expect(heard).toHaveBeenCalledTimes(2);

    // The same value again, or an edge that is still there, changes nothing.
    ws.select((s) => s);
    ws.select((s) => sel.dropMissingEdge(s, [edge]));
    expect(heard).toHaveBeenCalledTimes(2);
    ws.select((s) => sel.dropMissingEdge(s, []));
    expect(ws.getSelection()).toMatchObject({ selectedEdgeId: null, panel: { kind: "none" } });
    expect(heard).toHaveBeenCalledTimes(3);

    stop();
    ws.select(sel.EMPTY_SELECTION);
    ws.select((s) => sel.selectNode(s, node));
    expect(heard).toHaveBeenCalledTimes(3);
  });

  it("empties the click multi-selection when a new single selection is made, not when one is cleared", () => {
    const ws = new WorkspaceStore();
    ws.setMulti(["a", "b"]);
    expect(ws.getState()).toMatchObject({ multi: ["a", "b"], pickOrder: ["a", "b"] });
    ws.select(sel.closePanel);
    ws.select(sel.EMPTY_SELECTION);
    expect(ws.getState().multi).toEqual(["a", "b"]);
    ws.select((s) => sel.selectRegion(s, makeRegion("r")));
    // The picking order stays for the actions that follow it.
    expect(ws.getState()).toMatchObject({ multi: [], pickOrder: ["a", "b"] });
    ws.setMulti(["c"]);
    ws.select((s) => sel.selectRegion(s, makeRegion("r")));
    expect(ws.getState().multi).toEqual(["c"]);
  });

  it("drops the picking order when the canvas reports a new selection after a long drag", () => {
    const cases: [string, string[], { dx: number; dy: number }, string[]][] = [
      ["one node, long drag", ["a"], { dx: 50, dy: 0 }, ["a", "b"]],
      ["two nodes, short drag", ["a", "b"], { dx: 10, dy: -10 }, ["a", "b"]],
      ["two nodes, long drag", ["a", "b"], { dx: 0, dy: 11 }, []],
      ["nothing selected", [], { dx: 0, dy: 0 }, []],
    ];
    for (const [name, nodeIds, drag, order] of cases) {
      const ws = new WorkspaceStore();
      ws.setMulti(["a", "b"]);
      ws.setDragVector(drag.dx, drag.dy);
      ws.setCanvasSelection(nodeIds, ["e"]);
      expect([name, ws.getState().pickOrder, ws.getState().canvas]).toEqual([name, order, { nodeIds, edgeIds: ["e"] }]);
    }
  });

  it("reports the same canvas selection again without a change", () => {
    const ws = new WorkspaceStore();
    ws.setCanvasSelection(["a"], []);
    const before = ws.getState();
    ws.setCanvasSelection(["a"], []);
    expect(ws.getState()).toBe(before);
  });
});

describe("the workspace store's marks and dialogs", () => {
  afterEach(() => vi.useRealTimers());

  it("flashes a card for a while, a new flash restarting the time; a jump to a node selects, scrolls and flashes", () => {
    vi.useFakeTimers();
    const ws = new WorkspaceStore();
    const commands: ViewCommand[] = [];
    ws.onViewCommand((c) => commands.push(c));
    ws.flash("a");
    vi.advanceTimersByTime(FLASH_MS - 100);
    ws.goToNode(makeNode("b", { x: 30, y: 40 }));
    expect(ws.getState().flashingNodeId).toBe("b");
    vi.advanceTimersByTime(FLASH_MS - 1);
    expect(ws.getState().flashingNodeId).toBe("b");
    vi.advanceTimersByTime(1);
    expect(ws.getState().flashingNodeId).toBeNull();
    expect(ws.getSelection()).toMatchObject({ selectedNodeId: "b", panel: { kind: "editNode" } });
    expect(commands).toEqual([{ kind: "scrollTo", at: { x: 30, y: 40 } }]);
  });

  it("a trace clears the highlight, keeps its old answer until the new one, and ends keeping its direction", () => {
    const ws = new WorkspaceStore();
    ws.highlight(["x"]);
    ws.startTrace("s", "upstream");
    expect(ws.getState().highlightedNodeIds.size).toBe(0);
    const answer = { seedId: "s", direction: "upstream" as const, nodes: [{ id: "s", hop: 0 }], edgeIds: ["e"] };
    ws.traceAnswered({ ...answer, reachedCount: 0, maxHop: 0 });
    ws.setTraceDirection("downstream");
    expect(ws.getState().trace).toMatchObject({ seedId: "s", direction: "downstream", result: { seedId: "s" } });
    expect([...ws.getState().trace.nodeIds, ...ws.getState().trace.edgeIds]).toEqual(["s", "e"]);
    ws.clearTrace();
    expect(ws.getState().trace).toMatchObject({ seedId: null, direction: "downstream", result: null });
    expect(ws.getState().trace.nodeIds.size).toBe(0);
  });

  it("opens and closes each dialog on its own", () => {
    const ws = new WorkspaceStore();
    ws.open("settings", "shortcuts");
    ws.open("picker", { screen: { x: 1, y: 2 }, canvas: { x: 3, y: 4 }, regionId: null });
    expect(ws.getState().dialogs).toMatchObject({ settings: "shortcuts", picker: { regionId: null }, about: null });
    ws.close("settings");
    expect(ws.getState().dialogs).toMatchObject({ settings: null, picker: { screen: { x: 1, y: 2 } } });
    const before = ws.getState();
    ws.close("about");
    expect(ws.getState()).toBe(before);
  });

  it("tells its listeners of a new zoom only, while it always knows the view", () => {
    const ws = new WorkspaceStore();
    const heard = vi.fn();
    ws.subscribe(heard);
    ws.setView({ x: 10, y: 0, zoom: 1 });
    ws.setView({ x: 20, y: 5, zoom: 0.5 });
    expect(heard).toHaveBeenCalledTimes(1);
    expect([ws.getView(), ws.getState().zoom]).toEqual([{ x: 20, y: 5, zoom: 0.5 }, 0.5]);
  });
});

describe("the workspace store's view commands", () => {
  it("reach every listener once per call, and none after it stops listening", () => {
    const ws = new WorkspaceStore();
    const canvas: ViewCommand[] = [];
    const sidebar: ViewCommand[] = [];
    const stopCanvas = ws.onViewCommand((c) => canvas.push(c));
    ws.onViewCommand((c) => sidebar.push(c));

    ws.zoomToSelection();
    ws.zoomToSelection();
    ws.fitView();
    ws.selectAll();
    ws.selectRegionNodes();
    ws.focusSearch();
    ws.scrollTo({ x: 5, y: 6 });
    ws.moveTo({ x: 1, y: 2, zoom: 3 });
    expect(canvas).toEqual([
      { kind: "zoomToSelection" },
      { kind: "zoomToSelection" },
      { kind: "fitView" },
      { kind: "selectAll" },
      { kind: "selectRegionNodes" },
      { kind: "focusSearch" },
      { kind: "scrollTo", at: { x: 5, y: 6 } },
      { kind: "moveTo", view: { x: 1, y: 2, zoom: 3 } },
    ]);
    expect(sidebar).toEqual(canvas);

    stopCanvas();
    ws.fitView();
    expect(canvas).toHaveLength(8);
    expect(sidebar.at(-1)).toEqual({ kind: "fitView" });
  });

  it("is not kept for a listener that comes later: a command given before the canvas is up does nothing", () => {
    const ws = new WorkspaceStore();
    ws.zoomToSelection();
    const heard: ViewCommand[] = [];
    ws.onViewCommand((c) => heard.push(c));
    expect(heard).toEqual([]);
  });
});
