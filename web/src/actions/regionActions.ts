// Moving and resizing regions, each one undo step; nothing when nothing changed.

import type { TesRegion, UpdateRegionInput } from "../api/types";
import type { ActionContext } from "./actionContext";

/** The editable part of a region, as `update_region` takes it. */
export function regionForm(r: TesRegion): UpdateRegionInput {
  return { id: r.id, title: r.title, x: r.x, y: r.y, width: r.width, height: r.height, color: r.color };
}

async function storeGeometry(ctx: ActionContext, id: string, change: Partial<UpdateRegionInput>): Promise<void> {
  const region = ctx.store.getSnapshot().regions.find((r) => r.id === id);
  if (!region) return;
  const old = regionForm(region);
  const next = { ...old, ...change };
  if (next.x === old.x && next.y === old.y && next.width === old.width && next.height === old.height) return;
  await ctx.store.updateRegion(next);
  ctx.history.push({ undo: () => ctx.store.updateRegion(old), redo: () => ctx.store.updateRegion(next) });
}

export function handleRegionMove(ctx: ActionContext, id: string, x: number, y: number): Promise<void> {
  return storeGeometry(ctx, id, { x, y });
}

export function handleRegionResize(
  ctx: ActionContext,
  id: string,
  x: number,
  y: number,
  width: number,
  height: number,
): Promise<void> {
  return storeGeometry(ctx, id, { x, y, width, height });
}
