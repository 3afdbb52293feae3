// What the keyboard handler reads of the workspace when a key is pressed; the
// workspace rewrites it on every render. Whether an action may run is the action
// table's to say, so every action here is given.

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
  handleDeleteMultiple: (nodeIds: string[], edgeIds: string[], regionIds: string[]) => void;
  handleDeleteRegion: (regionId: string) => void;
  /** Pastes the in-app clipboard. */
  handlePaste: () => void;
  clipboardHasItems: boolean;
  /** The selection's payload into the in-app clipboard. */
  copy: () => void;
  /** The selection copied and pasted at once. */
  duplicate: () => void;
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  toggleExpand: () => void;
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
  triggerSave: () => void;
  openSaveAs: () => void;
  openNewTab: () => void;
  closeActiveTab: () => void;
  openProject: () => void;
  undo: () => void;
  redo: () => void;
  cycleRoutingMode: () => void;
  openQuickFind: () => void;
  /** The quick-connect dialog for the node. */
  openQuickConnect: (nodeId: string) => void;
  autoWire: () => void;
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
  /** A guest workspace, whose project actions are the local tab's and do not run. */
  guest?: boolean;
}
