// The graph store of one workspace as a React hook: made when the workspace
// mounts, with its API object and mode fixed, and loaded once.

import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { GraphApi } from "../api/graphApi";
import { GraphStore, type GraphSnapshot } from "./graphStore";

type Operations = Omit<GraphStore, "api" | "guest" | "subscribe" | "getSnapshot" | "start">;

export type GraphStoreValue = GraphSnapshot & Operations;

export function useGraphStore(api: GraphApi, guest: boolean): GraphStoreValue {
  const [store] = useState(() => new GraphStore(api, guest));
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  useEffect(() => {
    void store.start();
  }, [store]);
  return useMemo(
    () => ({
      ...snapshot,
      reload: store.reload,
      addNode: store.addNode,
      updateNode: store.updateNode,
      deleteNode: store.deleteNode,
      updatePositions: store.updatePositions,
      restoreNode: store.restoreNode,
      setNodeZOrder: store.setNodeZOrder,
      setNodeSize: store.setNodeSize,
      setNodeRenderMarkdown: store.setNodeRenderMarkdown,
      setNodeShowThumbnail: store.setNodeShowThumbnail,
      addLink: store.addLink,
      removeLink: store.removeLink,
      addMedia: store.addMedia,
      updateMedia: store.updateMedia,
      updateMediaShowOnCard: store.updateMediaShowOnCard,
      reorderMedia: store.reorderMedia,
      removeMedia: store.removeMedia,
      addEdge: store.addEdge,
      updateEdge: store.updateEdge,
      updateEdgeWaypoints: store.updateEdgeWaypoints,
      reconnectEdge: store.reconnectEdge,
      restoreEdge: store.restoreEdge,
      deleteEdge: store.deleteEdge,
      addRegion: store.addRegion,
      updateRegion: store.updateRegion,
      restoreRegion: store.restoreRegion,
      deleteRegion: store.deleteRegion,
      setRegionZOrder: store.setRegionZOrder,
    }),
    [snapshot, store],
  );
}
