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
  // The first load waits for the calls made in the same commit by the components
  // above (the workspace's settings, whose effects run after this one): the native
  // side answers in order and the graph is the long answer, so the map is built
  // once, with its settings, instead of once before them and again after.
  useEffect(() => {
    const timer = setTimeout(() => void store.start(), 0);
    return () => clearTimeout(timer);
  }, [store]);
  return useMemo(() => ({ ...snapshot, store }), [snapshot, store]);
}
