// The edge actions of the canvas and the connection panel: creating from a
// connection drag, saving the form, the quick note, waypoints, new or swapped
// ends and deleting, each one undo step.

import type { EdgeParamDef, EdgeParamValueInput, TesEdge, UpdateEdgeInput, WaypointPoint } from "../api/types";
import { edgeCreationEntry, edgeDeletionEntry } from "../store/entries";
import type { ActionContext } from "./actionContext";

/** One value per edge parameter definition: its default, enabled exactly when there is one. */
export function defaultEdgeValues(defs: readonly EdgeParamDef[]): EdgeParamValueInput[] {
  return defs.map((d) => ({ paramDefId: d.id, value: d.defaultValue ?? null, isEnabled: d.defaultValue != null }));
}

export async function handleConnect(
  ctx: ActionContext,
  sourceId: string,
  targetId: string,
  sourceHandle: string | null | undefined,
  targetHandle: string | null | undefined,
): Promise<TesEdge | null> {
  if (ctx.readOnly) return null;
  const edge = await ctx.store.addEdge({
    sourceId,
    targetId,
    sourceHandle: sourceHandle ?? null,
    targetHandle: targetHandle ?? null,
    paramValues: defaultEdgeValues(ctx.edgeParamDefs),
  });
  ctx.view.showEdge(edge);
  ctx.history.push(edgeCreationEntry(ctx.store, edge));
  return edge;
}

/** The edge's form, the input of `updateEdge`, with a note of its own. */
export function edgeForm(edge: TesEdge, label: string | null): UpdateEdgeInput {
  return {
    id: edge.id,
    paramValues: edge.paramValues.map((v) => ({
      paramDefId: v.paramDefId,
      value: v.value ?? null,
      isEnabled: v.isEnabled,
    })),
    label,
    color: edge.color ?? null,
  };
}

function findEdge(ctx: ActionContext, id: string): TesEdge | undefined {
  return ctx.store.getSnapshot().edges.find((e) => e.id === id);
}

/** The quick note changed on the canvas; one undo step restoring the old note. */
export async function handleEdgeLabelChange(ctx: ActionContext, id: string, label: string | null): Promise<void> {
  const edge = findEdge(ctx, id);
  if (!edge) return;
  const form = edgeForm(edge, label);
  const before = edgeForm(edge, edge.label ?? null);
  await ctx.store.updateEdge(form);
  ctx.history.push({ undo: () => ctx.store.updateEdge(before), redo: () => ctx.store.updateEdge(form) });
}

/** A stored waypoint list (null clears it); a refused store records no undo step. */
export async function handleEdgeWaypointsChange(
  ctx: ActionContext,
  id: string,
  waypoints: WaypointPoint[] | null,
): Promise<void> {
  const old = findEdge(ctx, id)?.waypoints ?? null;
  await ctx.store.updateEdgeWaypoints(id, waypoints);
  ctx.history.push({
    undo: () => ctx.store.updateEdgeWaypoints(id, old),
    redo: () => ctx.store.updateEdgeWaypoints(id, waypoints),
  });
}

/** New ends for an edge; undo puts the old four values back. */
export async function handleEdgeReconnect(
  ctx: ActionContext,
  id: string,
  sourceId: string,
  targetId: string,
  sourceHandle: string | null,
  targetHandle: string | null,
): Promise<void> {
  const edge = findEdge(ctx, id);
  await ctx.store.reconnectEdge(id, sourceId, targetId, sourceHandle, targetHandle);
  if (!edge) return;
  ctx.history.push({
    undo: () => ctx.store.reconnectEdge(id, edge.sourceId, edge.targetId, edge.sourceHandle, edge.targetHandle),
    redo: () => ctx.store.reconnectEdge(id, sourceId, targetId, sourceHandle, targetHandle),
  });
}

/** Deletes an edge; its panel closes and undo restores the full record. */
export async function handleDeleteEdge(ctx: ActionContext, id: string): Promise<void> {
  const edge = findEdge(ctx, id);
  if (!edge) return;
  await ctx.store.deleteEdge(id);
  ctx.view.clearEdge(id);
  ctx.history.push(edgeDeletionEntry(ctx.store, edge));
}

/** The connection panel's save; no undo step for an edge that is not listed. */
export async function handleSaveEdge(ctx: ActionContext, form: UpdateEdgeInput): Promise<void> {
  if (ctx.readOnly) return;
  const { store, view } = ctx;
  const edge = findEdge(ctx, form.id);
  const saved = await store.updateEdge(form);
  view.showEdge(saved);
  if (!edge) return;
  const before = edgeForm(edge, edge.label ?? null);
  const write = async (input: UpdateEdgeInput) => view.refresh("edge", await store.updateEdge(input));
  ctx.history.push({ undo: () => write(before), redo: () => write(form) });
}

/** Swaps an edge's ends and handles; a panel showing the edge follows. */
export async function handleFlipEdge(ctx: ActionContext, id: string): Promise<void> {
  const edge = findEdge(ctx, id);
  if (!edge) return;
  const { store, view } = ctx;
  const connect = async (from: string, to: string, fromHandle: string | null, toHandle: string | null) =>
    view.refresh("edge", await store.reconnectEdge(id, from, to, fromHandle, toHandle));
  const flip = () => connect(edge.targetId, edge.sourceId, edge.targetHandle ?? null, edge.sourceHandle ?? null);
  await flip();
  ctx.history.push({
    undo: () => connect(edge.sourceId, edge.targetId, edge.sourceHandle ?? null, edge.targetHandle ?? null),
    redo: flip,
  });
}
