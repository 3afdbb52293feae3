// A graph store over an in-memory graph with the action context the item actions
// take, recording the undo steps they push and what they asked of the view.

import type { ActionContext } from "../actions/actionContext";
import type { EdgeParamDef } from "../api/types";
import { GraphStore } from "../store/graphStore";
import { History, type HistoryEntry } from "../store/history";
import type { MemoryGraph } from "./memoryGraphApi";

export async function actionFixture(graph: MemoryGraph, edgeParamDefs: readonly EdgeParamDef[] = []) {
  const store = new GraphStore(graph.api, false);
  await store.start();
  const history = new History();
  const entries: HistoryEntry[] = [];
  const cleared: string[] = [];
  /** The view changes in order, as "kind:id" (or "clear:kinds", "scroll:x,y", "fit"). */
  const shown: string[] = [];
  const ctx: ActionContext = {
    store,
    history: {
      push: (e) => {
        entries.push(e);
        history.push(e);
      },
      during: history.during,
    },
    readOnly: false,
    edgeParamDefs,
    view: {
      showEdge: (e) => shown.push(`edge:${e.id}`),
      clearEdge: (id) => cleared.push(id),
      showNode: (n) => shown.push(`node:${n.id}`),
      showRegion: (r) => shown.push(`region:${r.id}`),
      refresh: (kind, item) => shown.push(`refresh ${kind}:${item.id}`),
      clearSelection: (kinds) => shown.push(`clear:${kinds.join(",")}`),
      scrollTo: (x, y) => shown.push(`scroll:${x},${y}`),
      fitView: () => shown.push("fit"),
    },
  };
  return { graph, store, history, entries, cleared, shown, ctx };
}
