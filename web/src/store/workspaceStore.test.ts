import { describe, expect, it, vi } from "vitest";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import * as sel from "./selection";
import { WorkspaceStore, type ViewCommand } from "./workspaceStore";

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
    expect(canvas).toEqual([
      "zoomToSelection",
      "zoomToSelection",
      "fitView",
      "selectAll",
      "selectRegionNodes",
      "focusSearch",
    ]);
    expect(sidebar).toEqual(canvas);

    stopCanvas();
    ws.fitView();
    expect(canvas).toHaveLength(6);
    expect(sidebar.at(-1)).toBe("fitView");
  });

  it("is not kept for a listener that comes later: a command given before the canvas is up does nothing", () => {
    const ws = new WorkspaceStore();
    ws.zoomToSelection();
    const heard: ViewCommand[] = [];
    ws.onViewCommand((c) => heard.push(c));
    expect(heard).toEqual([]);
  });
});
