// Adding, removing and reordering a node's media and links, each one undo step.
// Putting a removed item back makes a new one (placed last); the entry follows it.

import type { AddLinkInput, AddMediaInput, NodeMedia } from "../api/types";
import { VIEW_ONLY, type ActionContext } from "./actionContext";

type Add = () => Promise<{ id: string }>;
type Remove = (id: string) => Promise<unknown>;

const report = (what: string) => (err: unknown) => console.error(what, err);

function findNode(ctx: ActionContext, id: string) {
  return ctx.store.getSnapshot().nodes.find((n) => n.id === id);
}

/** Undo removes the created item; redo adds the input again, and the next undo removes that one. */
function addedEntry(add: Add, remove: Remove, first: string) {
  let current = first;
  return {
    undo: () => remove(current),
    redo: async () => {
      current = (await add()).id;
    },
  };
}

async function addItem<T extends { id: string }>(ctx: ActionContext, add: () => Promise<T>, remove: Remove) {
  const created = await add();
  ctx.history.push(addedEntry(add, remove, created.id));
  return created;
}

/** Starts the removal; when the item was listed, undo adds its content back as a new item. */
function removeItem(ctx: ActionContext, id: string, remove: Remove, again: Add | null): void {
  void remove(id).catch(report("Removal failed"));
  if (!again) return;
  const added = addedEntry(again, remove, id);
  ctx.history.push({ undo: added.redo, redo: added.undo });
}

export async function handleAddMedia(ctx: ActionContext, input: AddMediaInput): Promise<NodeMedia> {
  if (ctx.readOnly) throw new Error(VIEW_ONLY);
  const { store } = ctx;
  return addItem(
    ctx,
    () => store.addMedia(input),
    (id) => store.removeMedia(id, input.nodeId),
  );
}

export function handleRemoveMedia(ctx: ActionContext, mediaId: string, nodeId: string): void {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const m = findNode(ctx, nodeId)?.media.find((x) => x.id === mediaId);
  const again: AddMediaInput | null = m
    ? { nodeId, label: m.label, src: m.src, srcType: m.srcType, mediaType: m.mediaType, showOnCard: m.showOnCard }
    : null;
  removeItem(ctx, mediaId, (id) => store.removeMedia(id, nodeId), again && (() => store.addMedia(again)));
}

export function handleReorderMedia(
  ctx: ActionContext,
  nodeId: string,
  mediaId: string,
  direction: "up" | "down",
): void {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const back = direction === "up" ? "down" : "up";
  void store.reorderMedia(nodeId, mediaId, direction).catch(report("Media reorder failed"));
  ctx.history.push({
    undo: () => store.reorderMedia(nodeId, mediaId, back),
    redo: () => store.reorderMedia(nodeId, mediaId, direction),
  });
}

export async function handleAddLink(ctx: ActionContext, input: AddLinkInput): Promise<void> {
  if (ctx.readOnly) return;
  const { store } = ctx;
  await addItem(
    ctx,
    () => store.addLink(input),
    (id) => store.removeLink(id, input.nodeId),
  );
}

export function handleRemoveLink(ctx: ActionContext, linkId: string, nodeId: string): void {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const link = findNode(ctx, nodeId)?.links.find((l) => l.id === linkId);
  const again: AddLinkInput | null = link ? { nodeId, url: link.url, label: link.label ?? null } : null;
  removeItem(ctx, linkId, (id) => store.removeLink(id, nodeId), again && (() => store.addLink(again)));
}
