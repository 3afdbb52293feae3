// The bulk edit of several selected nodes: which nodes it edits, which fields it
// offers, and the node inputs that set one field to one value.

import { nodeInput } from "../../store/nodeInput";
import type { NodeParamDef, TesNode, UpdateNodeInput } from "../../api/types";
import type { GraphStore } from "../../store/graphStore";

/** The fields a bulk edit can set: the choice fields of the preset. */
export function bulkFields(defs: readonly NodeParamDef[]): NodeParamDef[] {
  return defs.filter((d) => d.paramType === "select" || d.paramType === "select_color");
}

/**
 * The nodes of the bulk edit: the picking order when it holds more than one, else the
 * canvas selection's nodes; none (no bulk edit) unless that gives more than one.
 */
export function bulkNodeIds(
  nodes: readonly TesNode[],
  pickOrder: readonly string[],
  selectedIds: readonly string[],
): string[] | null {
  // Fewer than two picked and two selected: no bulk edit, and no walk over the nodes.
  if (pickOrder.length < 2 && selectedIds.length < 2) return null;
  const known = new Set(nodes.map((n) => n.id));
  const picked = pickOrder.filter((id) => known.has(id));
  const ids = picked.length > 1 ? picked : selectedIds.filter((id) => known.has(id));
  return ids.length > 1 ? ids : null;
}

/**
 * The node with the field set to the slug (null clears it): every other entry keeps its value
 * and flags; a node without an entry for the field gets one, enabled, unless it is cleared.
 */
export function bulkInput(node: TesNode, def: NodeParamDef, slug: string | null): UpdateNodeInput {
  const form = nodeInput(node);
  const values = (form.paramValues ?? []).map((v) => (v.paramDefId === def.id ? { ...v, value: slug } : v));
  if (slug !== null && !values.some((v) => v.paramDefId === def.id))
    values.push({ paramDefId: def.id, value: slug, isEnabled: true, showOnCard: def.showOnCardDefault });
  return { ...form, paramValues: values };
}

type NodeWriter = Pick<GraphStore, "getSnapshot" | "updateNode">;

/**
 * Sets the field on every listed node at once, from the store's current records; waits for all of
 * them, and reports the writes that failed.
 */
export async function applyBulkEdit(
  store: NodeWriter,
  nodeIds: readonly string[],
  def: NodeParamDef,
  slug: string | null,
): Promise<void> {
  const byId = new Map(store.getSnapshot().nodes.map((n) => [n.id, n]));
  const writes = nodeIds.flatMap((id) => {
    const node = byId.get(id);
    return node ? [store.updateNode(bulkInput(node, def, slug))] : [];
  });
  for (const result of await Promise.allSettled(writes))
    if (result.status === "rejected") console.error("Bulk edit failed:", result.reason);
}
