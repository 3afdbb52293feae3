// Creating, saving and deleting nodes, and quick connect, each one undo step.

import type { CreateNodeInput, TesEdge, TesNode, UpdateNodeInput } from "../api/types";
import { itemsDeletionEntry, nodeCreationEntry } from "../store/entries";
import { underWay, type ActionContext } from "./actionContext";
import { defaultEdgeValues } from "./edgeActions";
import { newNodeInput, nodeInput } from "../store/nodeInput";

/** How far to the right of its source quick connect puts the new node. */
export const QUICK_CONNECT_OFFSET = 260;

async function createNode(ctx: ActionContext, input: CreateNodeInput): Promise<TesNode> {
  const node = await ctx.store.addNode(input);
  ctx.view.showNode(node);
  ctx.view.scrollTo(node.x, node.y);
  ctx.history.push(nodeCreationEntry(ctx.store, node));
  return node;
}

/** A node of a kind other than the standard one, at a canvas point, with an empty title. */
export function handleCreateItem(ctx: ActionContext, kind: string, position: { x: number; y: number }) {
  return createNode(ctx, { title: "", x: position.x, y: position.y, paramValues: [], kind });
}

/** The node panel's save: a form with an id updates that node, one without creates it. */
export async function handleSaveNode(ctx: ActionContext, form: CreateNodeInput | UpdateNodeInput): Promise<void> {
  if (ctx.readOnly) return;
  if (!("id" in form) || !form.id) {
    await createNode(ctx, form);
    return;
  }
  const { store, view } = ctx;
  const node = store.getSnapshot().nodes.find((n) => n.id === form.id);
  const saved = await store.updateNode(form);
  view.showNode(saved);
  if (!node) return;
  const before = nodeInput(node);
  const write = async (input: UpdateNodeInput) => view.refresh("node", await store.updateNode(input));
  ctx.history.push({ undo: () => write(before), redo: () => write(form) });
}

function attachedEdges(edges: readonly TesEdge[], ids: ReadonlySet<string>): TesEdge[] {
  return edges.filter((e) => ids.has(e.sourceId) || ids.has(e.targetId));
}

export async function handleDeleteNode(ctx: ActionContext, id: string): Promise<void> {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const { nodes, edges } = store.getSnapshot();
  const node = nodes.find((n) => n.id === id);
  const attached = attachedEdges(edges, new Set([id]));
  await store.deleteNode(id);
  ctx.view.clearSelection(["node"]);
  if (node) ctx.history.push(itemsDeletionEntry(store, [node], [], attached));
}

/**
 * Deletes nodes, edges and regions together, as one undo step. The edges given that join two nodes outside
 * the deletion go on their own; the edges of the deleted nodes go with them and come back with them, each once.
 */
export function handleDeleteMultiple(
  ctx: ActionContext,
  nodeIds: readonly string[],
  edgeIds: readonly string[],
  regionIds: readonly string[] = [],
): Promise<void> {
  return underWay(ctx, deleteMultiple(ctx, nodeIds, edgeIds, regionIds));
}

async function deleteMultiple(
  ctx: ActionContext,
  nodeIds: readonly string[],
  edgeIds: readonly string[],
  regionIds: readonly string[],
): Promise<void> {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const { nodes, edges, regions } = store.getSnapshot();
  const ids = new Set(nodeIds);
  const given = new Set(edgeIds);
  const explicit = edges.filter((e) => given.has(e.id) && !ids.has(e.sourceId) && !ids.has(e.targetId));
  const attached = attachedEdges(edges, ids);
  const removed = nodes.filter((n) => ids.has(n.id));
  const regionSet = new Set(regionIds);
  const removedRegions = regions.filter((r) => regionSet.has(r.id));
  await Promise.all([
    store.deleteItems(
      [...nodeIds],
      explicit.map((e) => e.id),
    ),
    ...regionIds.map((id) => store.deleteRegion(id)),
  ]);
  ctx.view.clearSelection(regionIds.length > 0 ? ["node", "edge", "region"] : ["node", "edge"]);
  ctx.history.push(itemsDeletionEntry(store, removed, explicit, attached, removedRegions));
}

/**
 * A new node to the right of the source, joined to it by a new edge with the default values. Undo takes
 * both away and goes back to the source; redo puts both back.
 */
export async function handleQuickConnect(ctx: ActionContext, sourceId: string, title: string): Promise<void> {
  const { store, view } = ctx;
  const source = store.getSnapshot().nodes.find((n) => n.id === sourceId);
  if (!source) return;
  let created = await store.addNode(newNodeInput({ title, x: source.x + QUICK_CONNECT_OFFSET, y: source.y }));
  let edge = await store.addEdge({
    sourceId: source.id,
    targetId: created.id,
    sourceHandle: null,
    targetHandle: null,
    paramValues: defaultEdgeValues(ctx.edgeParamDefs),
  });
  view.showNode(created);
  view.scrollTo(created.x, created.y);
  ctx.history.push({
    undo: async () => {
      await store.deleteEdge(edge.id);
      await store.deleteNode(created.id);
      const back = store.getSnapshot().nodes.find((n) => n.id === source.id);
      if (back) view.showNode(back);
    },
    redo: async () => {
      created = await store.restoreNode(created);
      edge = await store.restoreEdge(edge);
    },
  });
}
