// Moving, raising and sizing nodes, each one undo step.

import type { NodePosition, TesNode } from "../api/types";
import { nodeMoveEntry } from "../store/entries";
import { nodeInput } from "../store/nodeInput";
import { underWay, type ActionContext } from "./actionContext";

export interface Raise {
  id: string;
  from: number;
  to: number;
}

/**
 * The dragged nodes that are not already above every other node get the orders
 * above the others' top, in ascending order of their old orders.
 */
export function raiseOrders(nodes: readonly Pick<TesNode, "id" | "zOrder">[], raiseIds: readonly string[]): Raise[] {
  const raising = new Set(raiseIds);
  let top = 0;
  let any = false;
  for (const n of nodes) {
    if (raising.has(n.id)) continue;
    const z = n.zOrder ?? 0;
    top = any ? Math.max(top, z) : z;
    any = true;
  }
  return nodes
    .filter((n) => raising.has(n.id) && (n.zOrder ?? 0) <= top)
    .sort((a, b) => (a.zOrder ?? 0) - (b.zOrder ?? 0))
    .map((n, i) => ({ id: n.id, from: n.zOrder ?? 0, to: top + 1 + i }));
}

/** A drop: all positions and the raised orders in one call and one transaction; one undo step. */
export function handleNodeMove(
  ctx: ActionContext,
  positions: NodePosition[],
  raiseIds: readonly string[] = [],
): Promise<void> {
  return underWay(ctx, moveNodes(ctx, positions, raiseIds));
}

async function moveNodes(ctx: ActionContext, positions: NodePosition[], raiseIds: readonly string[]): Promise<void> {
  const { store } = ctx;
  const nodes = store.getSnapshot().nodes;
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const oldPositions = positions.map((p) => {
    const n = byId.get(p.id);
    return n ? { id: n.id, x: n.x, y: n.y } : p;
  });
  const raises = raiseOrders(nodes, raiseIds);
  const before = { positions: oldPositions, zOrders: raises.map((r) => ({ id: r.id, zOrder: r.from })) };
  const after = { positions, zOrders: raises.map((r) => ({ id: r.id, zOrder: r.to })) };
  await store.moveNodes(after.positions, after.zOrders);
  ctx.history.push(nodeMoveEntry(store, before, after));
}

/** The end of a resize: size and position started at once; undo restores both. */
export function handleNodeResize(
  ctx: ActionContext,
  id: string,
  x: number,
  y: number,
  width: number,
  height: number,
): void {
  const { store } = ctx;
  const node = store.getSnapshot().nodes.find((n) => n.id === id);
  if (!node) return;
  const old = { x: node.x, y: node.y, width: node.width, height: node.height };
  void store.setNodeSize(id, width, height);
  void store.updatePositions([{ id, x, y }]);
  ctx.history.push({
    undo: async () => {
      await store.setNodeSize(id, old.width, old.height);
      await store.updatePositions([{ id, x: old.x, y: old.y }]);
    },
    redo: async () => {
      await store.setNodeSize(id, width, height);
      await store.updatePositions([{ id, x, y }]);
    },
  });
}

function findNode(ctx: ActionContext, id: string): TesNode | undefined {
  return ctx.store.getSnapshot().nodes.find((n) => n.id === id);
}

/** A note text committed on the card: stored when it differs (an empty text as none). */
export function handleInlineNoteChange(ctx: ActionContext, id: string, text: string): void {
  const node = findNode(ctx, id);
  if (!node || text === (node.description ?? "")) return;
  const before = nodeInput(node);
  const after = { ...before, description: text === "" ? null : text };
  void ctx.store.updateNode(after).catch((err: unknown) => console.error("Note change failed", err));
  ctx.history.push({
    undo: () => ctx.store.updateNode(before),
    redo: () => ctx.store.updateNode(after),
  });
}

/** Flips one of the card's display switches (absent counts as on); one undo step. */
function toggleSwitch(
  ctx: ActionContext,
  id: string,
  current: (n: TesNode) => boolean | null | undefined,
  set: (id: string, value: boolean) => Promise<void>,
): void {
  const node = findNode(ctx, id);
  if (!node) return;
  const value = current(node) === false;
  void set(id, value).catch((err: unknown) => console.error("Toggle failed", err));
  ctx.history.push({ undo: () => set(id, !value), redo: () => set(id, value) });
}

export function handleToggleRenderMarkdown(ctx: ActionContext, id: string): void {
  toggleSwitch(ctx, id, (n) => n.renderMarkdown, ctx.store.setNodeRenderMarkdown);
}

export function handleToggleShowThumbnail(ctx: ActionContext, id: string): void {
  toggleSwitch(ctx, id, (n) => n.showThumbnail, ctx.store.setNodeShowThumbnail);
}
