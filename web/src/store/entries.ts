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
  return itemsDeletionEntry(store, [node], [], edges);
}

/**
 * A deletion of nodes together with edges: the explicit edges were deleted on their own, the attached
 * ones went with their nodes. Undo restores all nodes at once, then all edges at once; redo deletes the
 * explicit edges and the nodes again.
 */
export function itemsDeletionEntry(
  store: Store,
  nodes: TesNode[],
  explicit: TesEdge[],
  attached: TesEdge[],
): HistoryEntry {
  let currentNodes = nodes;
  let currentExplicit = explicit;
  let currentAttached = attached;
  return {
    undo: async () => {
      currentNodes = await Promise.all(currentNodes.map((n) => store.restoreNode(n)));
      const edges = await Promise.all([...currentExplicit, ...currentAttached].map((e) => store.restoreEdge(e)));
      currentExplicit = edges.slice(0, currentExplicit.length);
      currentAttached = edges.slice(currentExplicit.length);
    },
    redo: () =>
      Promise.all([
        ...currentExplicit.map((e) => store.deleteEdge(e.id)),
        ...currentNodes.map((n) => store.deleteNode(n.id)),
      ]),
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
