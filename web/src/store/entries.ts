// History entries for creating and deleting graph items. An entry keeps a copy of
// the record; re-creating goes through the restore operation, and the record it
// answers is the one the entry deletes next (so an id the answer changes is followed).

import type { TesEdge, TesNode, TesRegion } from "../api/types";
import type { HistoryEntry } from "./history";
import type { GraphStore } from "./graphStore";

type Store = Pick<
  GraphStore,
  "deleteNode" | "restoreNode" | "deleteEdge" | "restoreEdge" | "deleteRegion" | "restoreRegion"
>;

interface Item {
  id: string;
}

function creationEntry<T extends Item>(
  record: T,
  remove: (id: string) => Promise<unknown>,
  restore: (record: T) => Promise<T>,
): HistoryEntry {
  let current = record;
  return {
    undo: () => remove(current.id),
    redo: async () => {
      current = await restore(current);
    },
  };
}

export function nodeCreationEntry(store: Store, node: TesNode): HistoryEntry {
  return creationEntry(node, store.deleteNode, store.restoreNode);
}

export function edgeCreationEntry(store: Store, edge: TesEdge): HistoryEntry {
  return creationEntry(edge, store.deleteEdge, store.restoreEdge);
}

export function regionCreationEntry(store: Store, region: TesRegion): HistoryEntry {
  return creationEntry(region, store.deleteRegion, store.restoreRegion);
}

/** Undo puts the node back first, then the edges that went with it; redo deletes it again. */
export function nodeDeletionEntry(store: Store, node: TesNode, edges: TesEdge[]): HistoryEntry {
  let current = node;
  let currentEdges = edges;
  return {
    undo: async () => {
      current = await store.restoreNode(current);
      const restored: TesEdge[] = [];
      for (const edge of currentEdges) restored.push(await store.restoreEdge(edge));
      currentEdges = restored;
    },
    redo: () => store.deleteNode(current.id),
  };
}

export function edgeDeletionEntry(store: Store, edge: TesEdge): HistoryEntry {
  const inverse = creationEntry(edge, store.deleteEdge, store.restoreEdge);
  return { undo: inverse.redo, redo: inverse.undo };
}

export function regionDeletionEntry(store: Store, region: TesRegion): HistoryEntry {
  const inverse = creationEntry(region, store.deleteRegion, store.restoreRegion);
  return { undo: inverse.redo, redo: inverse.undo };
}
