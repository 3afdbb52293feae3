// Bringing an item to the front or sending it to the back among the items of
// its kind; an absent order counts as 0. One undo step, none when it stays.

import type { ActionContext } from "./actionContext";

interface Stacked {
  id: string;
  zOrder?: number | null;
}

/** The item's new order, or null when it is already beyond every other item (or alone). */
export function restackOrder(items: readonly Stacked[], id: string, toFront: boolean): number | null {
  const item = items.find((i) => i.id === id);
  const others = items.filter((i) => i.id !== id).map((i) => i.zOrder ?? 0);
  if (!item || others.length === 0) return null;
  const z = item.zOrder ?? 0;
  if (toFront) {
    const top = Math.max(...others);
    return z > top ? null : top + 1;
  }
  const bottom = Math.min(...others);
  return z < bottom ? null : bottom - 1;
}

async function restack(
  ctx: ActionContext,
  items: readonly Stacked[],
  id: string,
  toFront: boolean,
  set: (id: string, z: number) => Promise<unknown>,
): Promise<void> {
  const to = restackOrder(items, id, toFront);
  if (to === null) return;
  const from = items.find((i) => i.id === id)?.zOrder ?? 0;
  await set(id, to);
  ctx.history.push({ undo: () => set(id, from), redo: () => set(id, to) });
}

export function handleNodeBringToFront(ctx: ActionContext, id: string): Promise<void> {
  return restack(ctx, ctx.store.getSnapshot().nodes, id, true, ctx.store.setNodeZOrder);
}

export function handleNodeSendToBack(ctx: ActionContext, id: string): Promise<void> {
  return restack(ctx, ctx.store.getSnapshot().nodes, id, false, ctx.store.setNodeZOrder);
}

export function handleRegionBringToFront(ctx: ActionContext, id: string): Promise<void> {
  return restack(ctx, ctx.store.getSnapshot().regions, id, true, ctx.store.setRegionZOrder);
}

export function handleRegionSendToBack(ctx: ActionContext, id: string): Promise<void> {
  return restack(ctx, ctx.store.getSnapshot().regions, id, false, ctx.store.setRegionZOrder);
}
