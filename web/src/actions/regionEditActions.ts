// Creating, saving, deleting and framing regions, each one undo step. A frame
// counts every node as a 200 x 80 box, whatever its own size.

import type { CreateRegionInput, TesNode, TesRegion, UpdateRegionInput } from "../api/types";
import { NODE_HEIGHT, NODE_WIDTH } from "../canvas/nodeHelpers";
import { regionContains } from "../regions/containment";
import { regionDeletionEntry } from "../store/entries";
import type { ActionContext } from "./actionContext";
import { regionForm } from "./regionActions";

/** Space around the framed nodes, and the room above them for the region's header. */
export const FRAME_MARGIN = 24;
export const FRAME_HEADER = 28;

export interface Frame {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The rectangle around the nodes' boxes with the margin and the header room; null for no nodes. */
export function frameAround(nodes: readonly Pick<TesNode, "x" | "y">[]): Frame | null {
  if (nodes.length === 0) return null;
  const left = Math.min(...nodes.map((n) => n.x)) - FRAME_MARGIN;
  const top = Math.min(...nodes.map((n) => n.y)) - FRAME_MARGIN - FRAME_HEADER;
  const right = Math.max(...nodes.map((n) => n.x)) + NODE_WIDTH + FRAME_MARGIN;
  const bottom = Math.max(...nodes.map((n) => n.y)) + NODE_HEIGHT + FRAME_MARGIN;
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** Undo deletes the created region and clears it from the view; redo restores it and shows it. */
function createdRegionEntry(ctx: ActionContext, region: TesRegion) {
  const { store, view } = ctx;
  let current = region;
  return {
    undo: async () => {
      await store.deleteRegion(current.id);
      view.clearSelection(["region"]);
    },
    redo: async () => {
      current = await store.restoreRegion(current);
      view.showRegion(current);
    },
  };
}

async function createRegion(ctx: ActionContext, input: CreateRegionInput): Promise<TesRegion> {
  const region = await ctx.store.addRegion(input);
  ctx.view.showRegion(region);
  ctx.history.push(createdRegionEntry(ctx, region));
  return region;
}

/** An undo step between two forms of a region, each write refreshing a panel that shows it. */
function formEntry(ctx: ActionContext, before: UpdateRegionInput, after: UpdateRegionInput) {
  const { store, view } = ctx;
  const write = async (form: UpdateRegionInput) => view.refresh("region", await store.updateRegion(form));
  return { undo: () => write(before), redo: () => write(after) };
}

/**
 * The region panel's save: an input without id creates the region; one with an id keeps the stored
 * geometry, whatever the form carried. An unlisted region is saved without an undo step.
 */
export async function handleSaveRegion(
  ctx: ActionContext,
  input: CreateRegionInput | UpdateRegionInput,
): Promise<void> {
  if (ctx.readOnly) return;
  const { store, view } = ctx;
  if (!("id" in input) || !input.id) {
    const region = await createRegion(ctx, input);
    view.scrollTo(region.x + region.width / 2, region.y + region.height / 2);
    return;
  }
  const region = store.getSnapshot().regions.find((r) => r.id === input.id);
  const payload = region ? { ...input, x: region.x, y: region.y, width: region.width, height: region.height } : input;
  view.showRegion(await store.updateRegion(payload));
  if (region) ctx.history.push(formEntry(ctx, regionForm(region), payload));
}

/** Deletes a region (its nodes stay). */
export async function handleDeleteRegion(ctx: ActionContext, id: string): Promise<void> {
  if (ctx.readOnly) return;
  const { store, view } = ctx;
  const region = store.getSnapshot().regions.find((r) => r.id === id);
  await store.deleteRegion(id);
  view.clearSelection(["region"]);
  if (!region) return;
  const inverse = regionDeletionEntry(store, region);
  ctx.history.push({
    undo: async () => {
      await inverse.undo();
      const back = store.getSnapshot().regions.find((r) => r.id === id);
      if (back) view.showRegion(back);
    },
    redo: inverse.redo,
  });
}

/** A new untitled region framing the selected nodes. */
export async function handleWrapSelectionInRegion(ctx: ActionContext, nodeIds: readonly string[]): Promise<void> {
  const ids = new Set(nodeIds);
  const frame = frameAround(ctx.store.getSnapshot().nodes.filter((n) => ids.has(n.id)));
  if (!frame) return;
  await createRegion(ctx, { title: "", ...frame, color: null });
}

/** Fits a region's frame to the nodes it holds now (by their own sizes). */
export async function handleRegionAutoFit(ctx: ActionContext, id: string): Promise<void> {
  const { store, view } = ctx;
  const { nodes, regions } = store.getSnapshot();
  const region = regions.find((r) => r.id === id);
  if (!region) return;
  const frame = frameAround(nodes.filter((n) => regionContains(region, n)));
  if (!frame) return;
  const before = regionForm(region);
  const after = { ...before, ...frame };
  view.refresh("region", await store.updateRegion(after));
  ctx.history.push(formEntry(ctx, before, after));
}
