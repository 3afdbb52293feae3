// Places kept for children of the workspace that are not built yet: each takes the
// inputs its child will take and holds an empty, named element in its place.

import type { Viewport } from "@xyflow/react";
import type { ReactNode, RefObject } from "react";
import type { TesEdge, TesNode, TesRegion } from "../../api/types";
import type { ExpandOverrides, ItemSets } from "./itemSets";
import type { ViewCommands } from "../../store/workspaceStore";
import type { Point } from "../../util/positions";

export interface CanvasInputs extends ItemSets {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  expandOverrides: ExpandOverrides;
  highlightedNodeIds: ReadonlySet<string>;
  flashingNodeId: string | null;
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
  readOnly: boolean;
  inSession: boolean;
  /** The workspace's view commands (fit, zoom to the selection, select all, select a region's cards). */
  viewCommands: ViewCommands;
  scrollToPos: Point | null;
  onScrolled: () => void;
  /** The canvas hands over how to find the canvas point under its own centre. */
  onCanvasCentre: (convert: (() => Point | null) | null) => void;
  onNodeSelect: (node: TesNode | null) => void;
  onEdgeSelect: (edge: TesEdge | null) => void;
  onRegionSelect: (region: TesRegion | null) => void;
  onNodeDoubleClick: (node: TesNode) => void;
  onPaneClick: () => void;
  onPaneDoubleClick: (position: Point) => void;
  onOpenCreatePicker: (screen: Point, canvas: Point, regionId: string | null) => void;
  onContextMenuCreateRegion: (position: Point) => void;
  onSelectionChange: (nodeIds: string[], edgeIds: string[]) => void;
  onMultiSelectionOrderChange: (ids: string[]) => void;
  onSelectionDragVector: (dx: number, dy: number) => void;
  onViewportChange: (zoom: number) => void;
  onFindRelated: (nodeId: string) => void;
  onTogglePin: (nodeId: string) => void;
  onTogglePinnedExpand: (nodeId: string) => void;
  onRegionMinimize: (regionId: string, value: boolean) => void;
  onRegionLock: (regionId: string, value: boolean) => void;
  onRegionEdit: (regionId: string) => void;
  /** Given only where editing is allowed. */
  onNodeDuplicate?: (ids: string[]) => void;
  onRegionDuplicate?: (regionId: string) => void;
  traceSeedId: string | null;
  traceNodeIds: ReadonlySet<string>;
  traceEdgeIds: ReadonlySet<string>;
  onTrace: (nodeId: string, direction: "downstream" | "upstream") => void;
  /** A bookmark to move to, and its reset once the canvas has taken it. */
  targetViewport: Viewport | null;
  onTargetViewportConsumed: () => void;
  /** Written by the canvas with its current translation and scale. */
  viewportRef: RefObject<Viewport | null>;
}

/** Where the graph canvas goes; the canvas itself comes as the child. */
export function CanvasSlot({ onPaneClick, children }: CanvasInputs & { children?: ReactNode }) {
  return (
    <div className="canvas-slot" data-slot="canvas" onClick={children ? undefined : onPaneClick}>
      {children}
    </div>
  );
}
