// A graph store over an in-memory graph with the action context the item actions
// take, recording the undo steps they push and the edges they clear from the view.

import type { ActionContext } from "../actions/actionContext";
import { GraphStore } from "../store/graphStore";
import type { HistoryEntry } from "../store/history";
import type { MemoryGraph } from "./memoryGraphApi";

export async function actionFixture(graph: MemoryGraph) {
  const store = new GraphStore(graph.api, false);
  await store.start();
  const entries: HistoryEntry[] = [];
  const cleared: string[] = [];
  const ctx: ActionContext = {
    store,
    history: { push: (e) => entries.push(e) },
    readOnly: false,
    view: { showEdge: () => {}, clearEdge: (id) => cleared.push(id) },
  };
  return { graph, store, entries, cleared, ctx };
}
