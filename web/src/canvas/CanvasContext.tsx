// The state the canvas shares with every card and edge, and its defaults when no
// canvas provides one.

import { createContext, useContext } from "react";
import type { RegionDragOffset } from "../regions/regionDrag";
import type { LodTier } from "./canvasLogic";
import { createEndpointHover, type EndpointHover } from "./endpointHover";

export interface CanvasContextValue {
  capturedIds: ReadonlySet<string>;
  capturedEdgeIds: ReadonlySet<string>;
  /** While a locked region is dragged: its offset and the ids it carries. */
  regionDragOffset: RegionDragOffset | null;
  highlightedNodeIds: ReadonlySet<string>;
  traceNodeIds: ReadonlySet<string>;
  traceEdgeIds: ReadonlySet<string>;
  traceSeedId: string | null;
  edgeCountByNodeId: ReadonlyMap<string, number>;
  /** The ends of the hovered edge, read per card. */
  endpointHover: EndpointHover;
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  expandOverrides: ReadonlyMap<string, boolean>;
  connectingFromNodeId: string | null;
  flashingNodeId: string | null;
  togglePin: (id: string) => void;
  togglePinnedExpand: (id: string) => void;
  updateNoteText: (id: string, text: string) => void;
  toggleRenderMarkdown: (id: string) => void;
  toggleShowThumbnail: (id: string) => void;
  resizeNode: (id: string, x: number, y: number, width: number, height: number) => void;
  lodTier: LodTier;
  readOnly: boolean;
}

export const EMPTY_SET: ReadonlySet<string> = new Set();
export const EMPTY_MAP: ReadonlyMap<string, never> = new Map<string, never>();
const nothing = () => {};

export const DEFAULT_CANVAS_CONTEXT: CanvasContextValue = {
  capturedIds: EMPTY_SET,
  capturedEdgeIds: EMPTY_SET,
  regionDragOffset: null,
  highlightedNodeIds: EMPTY_SET,
  traceNodeIds: EMPTY_SET,
  traceEdgeIds: EMPTY_SET,
  traceSeedId: null,
  edgeCountByNodeId: EMPTY_MAP,
  endpointHover: createEndpointHover(),
  pinnedNodeIds: EMPTY_SET,
  pinnedExpandIds: EMPTY_SET,
  expandOverrides: EMPTY_MAP,
  connectingFromNodeId: null,
  flashingNodeId: null,
  togglePin: nothing,
  togglePinnedExpand: nothing,
  updateNoteText: nothing,
  toggleRenderMarkdown: nothing,
  toggleShowThumbnail: nothing,
  resizeNode: nothing,
  lodTier: "full",
  readOnly: false,
};

export const CanvasContext = createContext<CanvasContextValue>(DEFAULT_CANVAS_CONTEXT);

export function useCanvasContext(): CanvasContextValue {
  return useContext(CanvasContext);
}
