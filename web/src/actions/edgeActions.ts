// Creating an edge from a connection drag, one undo step.

import type { EdgeParamDef, EdgeParamValueInput, TesEdge } from "../api/types";
import { edgeCreationEntry } from "../store/entries";
import type { ActionContext } from "./actionContext";

/** One value per edge parameter definition: its default, enabled exactly when there is one. */
export function defaultEdgeValues(defs: readonly EdgeParamDef[]): EdgeParamValueInput[] {
  return defs.map((d) => ({ paramDefId: d.id, value: d.defaultValue ?? null, isEnabled: d.defaultValue != null }));
}

export async function handleConnect(
  ctx: ActionContext & { edgeParamDefs: readonly EdgeParamDef[] },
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
