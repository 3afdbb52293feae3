// What the canvas reads of its workspace: the graph store's lists and flags, the
// workspace store's selection and marks, and the workspace's mode; and what it
// calls: the selection, picker, pin and trace changes go to the stores here, the
// item edits to the calls the workspace gives.

import type { RefObject } from "react";
import { useMemo } from "react";
import type { NodePosition, TesEdge, TesNode, TesRegion, WaypointPoint } from "../api/types";
import { allowed } from "../intents/actionTable";
import * as sel from "../store/selection";
import { useGraphSnapshot, useItemSets, useWorkspaceHandles, useWorkspaceState } from "../store/WorkspaceContext";
import type { View, ViewCommands } from "../store/workspaceStore";
import type { Point } from "../util/positions";

/** The item edits the canvas asks for; the menus' duplicate and delete entries show only when given. */
export interface CanvasCalls {
  onNodeMove?: (positions: NodePosition[], draggedIds: string[]) => void;
  onConnect?: (source: string, target: string, sourceHandle: string | null, targetHandle: string | null) => void;
  onNodeResize?: (id: string, x: number, y: number, width: number, height: number) => void;
  onNoteChange?: (id: string, text: string) => void;
  onToggleRenderMarkdown?: (id: string) => void;
  onToggleShowThumbnail?: (id: string) => void;
  onRegionMove?: (id: string, x: number, y: number) => void;
  onRegionResize?: (id: string, x: number, y: number, width: number, height: number) => void;
  onRegionLock?: (id: string, locked: boolean) => void;
  onRegionMinimize?: (id: string, minimized: boolean) => void;
  onEdgeReconnect?: (
    id: string,
    source: string,
    target: string,
    sourceHandle: string | null,
    targetHandle: string | null,
  ) => void;
  onEdgeDelete?: (id: string) => void;
  onEdgeWaypointsChange?: (id: string, waypoints: WaypointPoint[] | null) => void;
  onEdgeLabelChange?: (id: string, label: string | null) => void;
  onNodeBringToFront?: (id: string) => void;
  onNodeSendToBack?: (id: string) => void;
  onRegionBringToFront?: (id: string) => void;
  onRegionSendToBack?: (id: string) => void;
  onRegionDelete?: (id: string) => void;
  onNodeDelete?: (nodeIds: string[]) => void;
  onNodeDuplicate?: (ids: string[]) => void;
  onRegionDuplicate?: (id: string) => void;
}

/** The canvas's inputs as one value, read fresh on every render. */
export interface CanvasInputs extends CanvasCalls {
  nodes: readonly TesNode[];
  edges: readonly TesEdge[];
  regions: readonly TesRegion[];
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
  /** The click multi-selection. */
  multi: readonly string[];
  readOnly: boolean;
  /** In a shared session the peers' pointers are drawn over the canvas. */
  inSession: boolean;
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  expandOverrides: ReadonlyMap<string, boolean>;
  highlightedNodeIds: ReadonlySet<string>;
  flashingNodeId: string | null;
  traceNodeIds: ReadonlySet<string>;
  traceEdgeIds: ReadonlySet<string>;
  traceSeedId: string | null;
  viewCommands: ViewCommands;
  screenToFlowRef?: RefObject<((p: Point) => Point) | null>;
  onNodeSelect: (node: TesNode) => void;
  onRegionSelect: (region: TesRegion) => void;
  onEdgeSelect: (edge: TesEdge) => void;
  onNodeDoubleClick: (node: TesNode) => void;
  onPaneClick: () => void;
  onPaneDoubleClick: (point: Point) => void;
  onOpenCreatePicker: (screen: Point, canvas: Point, regionId: string | null) => void;
  onContextMenuCreateRegion: (position: Point) => void;
  onRegionEdit: (id: string) => void;
  onSelectionChange: (nodeAndRegionIds: string[], edgeIds: string[]) => void;
  onMultiSelectionChange: (ids: string[]) => void;
  onSelectionDragVector: (dx: number, dy: number) => void;
  onViewChange: (view: View) => void;
  onFindRelated: (nodeId: string) => void;
  onTogglePin: (id: string) => void;
  onTogglePinnedExpand: (id: string) => void;
  onTrace: (nodeId: string, direction: "downstream" | "upstream") => void;
}

export function useCanvasInputs(
  calls: CanvasCalls | undefined,
  screenToFlowRef: CanvasInputs["screenToFlowRef"],
): CanvasInputs {
  const { graph, workspace, readOnly, guest, inSession } = useWorkspaceHandles();
  const { nodes, edges, regions } = useGraphSnapshot();
  const sets = useItemSets();
  const selection = useWorkspaceState((s) => s.selection);
  const multi = useWorkspaceState((s) => s.multi);
  const expandOverrides = useWorkspaceState((s) => s.expandOverrides);
  const highlightedNodeIds = useWorkspaceState((s) => s.highlightedNodeIds);
  const flashingNodeId = useWorkspaceState((s) => s.flashingNodeId);
  const trace = useWorkspaceState((s) => s.trace);

  const own = useMemo(() => {
    const { select } = workspace;
    const pin = (which: "pinnedNodeIds" | "pinnedExpandIds", id: string) => {
      const value = !graph.itemSets()[which].has(id);
      const call = which === "pinnedNodeIds" ? graph.setNodePinned(id, value) : graph.setNodeExpandPinned(id, value);
      call.catch(() => {});
    };
    return {
      onNodeSelect: (node: TesNode) => select((s) => sel.selectNode(s, node)),
      onRegionSelect: (region: TesRegion) => select((s) => sel.selectRegion(s, region)),
      onEdgeSelect: (edge: TesEdge) => select((s) => sel.selectEdge(s, edge)),
      onNodeDoubleClick: (node: TesNode) => select((s) => sel.selectNode(s, node)),
      onPaneClick: () => select(sel.paneClick),
      onPaneDoubleClick: (position: Point) => select((s) => sel.createNodeAt(s, position, readOnly)),
      onOpenCreatePicker: (screen: Point, canvas: Point, regionId: string | null) => {
        if (allowed("createAt", { readOnly, guest })) workspace.open("picker", { screen, canvas, regionId });
      },
      onContextMenuCreateRegion: (position: Point) =>
        select((s) => sel.createRegionAt(s, position, readOnly, "canvas")),
      onRegionEdit: (id: string) => {
        const region = graph.getSnapshot().regions.find((r) => r.id === id);
        if (region) select((s) => sel.selectRegion(s, region));
      },
      onSelectionChange: workspace.setCanvasSelection,
      onMultiSelectionChange: workspace.setMulti,
      onSelectionDragVector: workspace.setDragVector,
      onViewChange: workspace.setView,
      onFindRelated: (nodeId: string) => workspace.highlight(sel.relatedNodeIds(nodeId, graph.getSnapshot().edges)),
      onTogglePin: (id: string) => pin("pinnedNodeIds", id),
      onTogglePinnedExpand: (id: string) => pin("pinnedExpandIds", id),
      onTrace: workspace.startTrace,
    };
  }, [graph, workspace, readOnly, guest]);

  return {
    ...calls,
    ...own,
    ...sets,
    nodes,
    edges,
    regions,
    selectedNodeId: selection.selectedNodeId,
    selectedEdgeId: selection.selectedEdgeId,
    selectedRegionId: selection.selectedRegionId,
    multi,
    readOnly,
    inSession,
    expandOverrides,
    highlightedNodeIds,
    flashingNodeId,
    traceNodeIds: trace.nodeIds,
    traceEdgeIds: trace.edgeIds,
    traceSeedId: trace.seedId,
    viewCommands: workspace,
    screenToFlowRef,
  };
}
