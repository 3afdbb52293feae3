// The graph store of one workspace as a React hook: made when the workspace
// mounts, with its API object and mode fixed, and loaded once.

import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { GraphApi } from "../api/graphApi";
import { GraphStore, type GraphSnapshot } from "./graphStore";

/** The store's current lists and state, and the store itself for its operations. */
export type GraphStoreValue = GraphSnapshot & { store: GraphStore };

export function useGraphStore(api: GraphApi, guest: boolean): GraphStoreValue {
  const [store] = useState(() => new GraphStore(api, guest));
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  useEffect(() => {
    void store.start();
  }, [store]);
  return useMemo(() => ({ ...snapshot, store }), [snapshot, store]);
}
