import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { InWorkspace, workspaceHandles } from "../test/workspaceFixture";
import { useCanvasInputs } from "./useCanvasInputs";

async function mount(readOnly: boolean) {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("a"), makeNode("b"), makeNode("c")];
  graph.edges = [makeEdge("ab", "a", "b")];
  graph.regions = [makeRegion("r")];
  const handles = await workspaceHandles(graph, { readOnly, guest: readOnly });
  const wrapper = ({ children }: { children: ReactNode }) => <InWorkspace handles={handles}>{children}</InWorkspace>;
  const hook = renderHook(() => useCanvasInputs(undefined, undefined), { wrapper });
  return { ...handles, hook, inputs: () => hook.result.current };
}

describe("what the canvas asks of the workspace's stores", () => {
  it.each([
    [false, "createNode", "createRegion", true],
    [true, "none", "none", false],
  ])("read-only %s: creating from the canvas opens %s / %s, the picker %s", async (readOnly, node, region, picker) => {
    const w = await mount(readOnly);
    act(() => w.inputs().onPaneDoubleClick({ x: 1, y: 2 }));
    expect(w.workspace.getSelection().panel.kind).toBe(node);
    act(() => w.inputs().onContextMenuCreateRegion({ x: 1, y: 2 }));
    expect(w.workspace.getSelection().panel.kind).toBe(region);
    act(() => w.inputs().onOpenCreatePicker({ x: 5, y: 6 }, { x: 1, y: 2 }, "r"));
    expect(w.workspace.getState().dialogs.picker !== null).toBe(picker);
  });

  it("selects through the workspace store and reads the selection, pins and marks back", async () => {
    const w = await mount(false);
    const a = w.graph.getSnapshot().nodes[0];
    act(() => w.inputs().onNodeSelect(a));
    expect(w.inputs()).toMatchObject({ selectedNodeId: "a", selectedEdgeId: null });
    act(() => w.inputs().onRegionEdit("r"));
    expect(w.inputs()).toMatchObject({ selectedNodeId: null, selectedRegionId: "r" });
    act(() => w.inputs().onPaneClick());
    expect(w.inputs().selectedRegionId).toBeNull();

    act(() => w.inputs().onTogglePin("a"));
    expect(w.inputs().pinnedNodeIds).toEqual(new Set(["a"]));
    act(() => w.inputs().onTogglePin("a"));
    expect(w.graph.getSnapshot().nodes[0].isPinned).toBe(false);

    act(() => w.inputs().onFindRelated("a"));
    expect(w.inputs().highlightedNodeIds).toEqual(new Set(["a", "b"]));
    act(() => w.inputs().onTrace("b", "upstream"));
    expect(w.inputs()).toMatchObject({ traceSeedId: "b", highlightedNodeIds: new Set() });
  });
});
