// What the workspace's item actions work with: the graph store, the undo
// history, the read-only flag and the workspace's view changes.

import type { TesEdge } from "../api/types";
import type { GraphStore } from "../store/graphStore";
import type { HistoryEntry } from "../store/history";

export interface ActionView {
  /** The edge panel shows the edge; it becomes the single selection. */
  showEdge: (edge: TesEdge) => void;
  /** The edge is gone: its panel closes and the edge selection is cleared. */
  clearEdge: (id: string) => void;
}

export interface ActionContext {
  store: GraphStore;
  history: { push: (entry: HistoryEntry) => void };
  readOnly: boolean;
  view: ActionView;
}
