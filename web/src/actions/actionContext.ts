// What the workspace's item actions work with: the graph store, the undo
// history, the read-only flag, the active preset's edge parameters and the
// workspace's view changes.

import type { EdgeParamDef, TesEdge, TesNode, TesRegion } from "../api/types";
import type { GraphStore } from "../store/graphStore";
import type { HistoryEntry } from "../store/history";

export type ItemKind = "node" | "edge" | "region";

export interface ActionView {
  /** The edge panel shows the edge; it becomes the single selection. */
  showEdge: (edge: TesEdge) => void;
  /** The edge is gone: its panel closes and the edge selection is cleared. */
  clearEdge: (id: string) => void;
  /** The node panel shows the node; it becomes the single selection. */
  showNode: (node: TesNode) => void;
  /** The region panel shows the region; it becomes the single selection. */
  showRegion: (region: TesRegion) => void;
  /** A panel showing this item shows the given record instead. */
  refresh: (kind: ItemKind, item: TesNode | TesEdge | TesRegion) => void;
  /** The panel closes and the named kinds leave the selection. */
  clearSelection: (kinds: readonly ItemKind[]) => void;
  /** The canvas moves its centre to a canvas point. */
  scrollTo: (x: number, y: number) => void;
  /** The canvas fits the whole graph into view. */
  fitView: () => void;
}

export interface ActionContext {
  store: GraphStore;
  /** `during` marks an action under way: an undo asked for meanwhile waits for its entry. */
  history: { push: (entry: HistoryEntry) => void; during?: (work: Promise<unknown>) => void };
  readOnly: boolean;
  edgeParamDefs: readonly EdgeParamDef[];
  view: ActionView;
}

/** The error of a media edit in a view-only session. */
export const VIEW_ONLY = "View only — editing is disabled.";

/** Runs an action that pushes its entry once stored, with an undo asked for meanwhile waiting for it. */
export function underWay(ctx: ActionContext, work: Promise<void>): Promise<void> {
  ctx.history.during?.(work);
  return work;
}
