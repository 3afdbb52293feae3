// What the keyboard handler reads of the workspace when a key is pressed; the
// workspace rewrites it on every render.

import type { Viewport } from "@xyflow/react";
import type { TesEdge, TesNode, TesRegion } from "../api/types";
import type { CanvasBookmark } from "../bars/BookmarkBar";

export interface KeyboardState {
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
  /** Card and region ids, and edge ids, of the canvas selection. */
  canvasSelection: { nodeIds: string[]; edgeIds: string[] };
  /** The click multi-selection in picking order. */
  pickOrder: readonly string[];
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  openCreatePicker: () => void;
  handleDeleteMultiple: ((nodeIds: string[], edgeIds: string[]) => void) | null;
  handleDeleteRegion: ((regionId: string) => void) | null;
  /** Pastes the in-app clipboard. */
  handlePaste: (() => void) | null;
  clipboardHasItems: boolean;
  /** The selection's payload into the in-app clipboard. */
  copy: () => void;
  /** The selection copied and pasted at once. */
  duplicate: (() => void) | null;
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  toggleExpand: () => void;
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
  triggerSave: (() => void) | null;
  openSaveAs: (() => void) | null;
  openNewTab: () => void;
  closeActiveTab: () => void;
  openProject: (() => void) | null;
  undo: () => void;
  redo: () => void;
  cycleRoutingMode: () => void;
  openQuickFind: () => void;
  /** The quick-connect dialog for the node. */
  openQuickConnect: (nodeId: string) => void;
  autoWire: (() => void) | null;
  /** Closes the open panel, clears the single selection and ends the trace. */
  escape: () => void;
  focusSearch: () => void;
  toggleFocusMode: () => void;
  selectAll: () => void;
  /** Selects the cards inside the selected region (Ctrl+A while a region is the single selection). */
  selectRegionNodes: () => void;
  zoomToSelection: () => void;
  bookmarks: readonly CanvasBookmark[];
  saveBookmarks: (list: CanvasBookmark[]) => void;
  viewport: () => Viewport;
  readOnly: boolean;
}
