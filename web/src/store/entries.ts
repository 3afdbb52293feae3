// History entries for creating and deleting graph items. An entry keeps a copy of
// the record; re-creating goes through the restore operation, and the record it
// answers is the one the entry deletes next (so an id the answer changes is followed).

import type { NodePosition, NodeZOrder, TesEdge, TesNode, TesRegion } from "../api/types";
import type { HistoryEntry } from "./history";
import type { GraphStore } from "./graphStore";

type Store = Pick<
  GraphStore,
  "deleteNode" | "restoreNode" | "deleteEdge" | "restoreEdge" | "deleteRegion" | "restoreRegion"
>;
type BatchStore = Pick<GraphStore, "deleteItems" | "restoreItems" | "deleteRegion" | "restoreRegion">;
type MoveStore = Pick<GraphStore, "moveNodes">;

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
export function nodeDeletionEntry(store: BatchStore, node: TesNode, edges: TesEdge[]): HistoryEntry {
  return itemsDeletionEntry(store, [node], [], edges);
}

/**
 * A deletion of nodes together with edges: the explicit edges were deleted on their own, the attached
 * ones went with their nodes. Undo writes every node back and then every edge, as one batch, and the
 * regions beside it; redo deletes the explicit edges and the nodes again, as one batch, and the regions.
 */
export function itemsDeletionEntry(
  store: BatchStore,
  nodes: TesNode[],
  explicit: TesEdge[],
  attached: TesEdge[],
  regions: TesRegion[] = [],
): HistoryEntry {
  return {
    undo: () =>
      Promise.all([
        store.restoreItems(nodes, [...explicit, ...attached]),
        ...regions.map((r) => store.restoreRegion(r)),
      ]),
    redo: () =>
      Promise.all([
        store.deleteItems(
          nodes.map((n) => n.id),
          explicit.map((e) => e.id),
        ),
        ...regions.map((r) => store.deleteRegion(r.id)),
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

/**
 * A move of many nodes (a drop, a layout): undo writes the old positions and orders back, redo the new
 * ones, each as one change, one call and one transaction. `then` runs after either (e.g. a fit of the view).
 */
export function nodeMoveEntry(
  store: MoveStore,
  before: { positions: NodePosition[]; zOrders?: NodeZOrder[] },
  after: { positions: NodePosition[]; zOrders?: NodeZOrder[] },
  then?: () => void,
): HistoryEntry {
  const apply = async (to: typeof before) => {
    await store.moveNodes(to.positions, to.zOrders ?? []);
    then?.();
  };
  return { undo: () => apply(before), redo: () => apply(after) };
}
