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

export type RegionFlag = "locked" | "minimized";

function writeFlag(ctx: ActionContext, flag: RegionFlag, id: string, value: boolean): void {
  const call = flag === "locked" ? ctx.store.setRegionLocked(id, value) : ctx.store.setRegionMinimized(id, value);
  // A refused call leaves the record as it is until the next reload brings the stored flag back.
  call.catch(() => {});
}

/** Locks or minimises a region at once (the store tells the graph API); a real change is one undo step. */
export function handleRegionFlag(ctx: ActionContext, flag: RegionFlag, id: string, value: boolean): void {
  const region = ctx.store.getSnapshot().regions.find((r) => r.id === id);
  const previous = flag === "locked" ? region?.isLocked === true : region?.isMinimized === true;
  writeFlag(ctx, flag, id, value);
  if (previous === value) return;
  ctx.history.push({
    undo: async () => writeFlag(ctx, flag, id, previous),
    redo: async () => writeFlag(ctx, flag, id, value),
  });
}
