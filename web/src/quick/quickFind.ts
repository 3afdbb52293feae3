// Which nodes quick find lists for a query.

import type { TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";

/** At most this many results are listed. */
export const QUICK_FIND_LIMIT = 12;

/**
 * The first nodes, in list order, whose label or description holds the query, or whose event date
 * does (case is ignored); the first nodes of all with a blank query.
 */
export function quickFindResults(nodes: readonly TesNode[], query: string): TesNode[] {
  const q = query.trim().toLowerCase();
  if (q === "") return nodes.slice(0, QUICK_FIND_LIMIT);
  const out: TesNode[] = [];
  for (const node of nodes) {
    if (out.length === QUICK_FIND_LIMIT) break;
    const hit =
      displayLabel(node).toLowerCase().includes(q) ||
      (node.description ?? "").toLowerCase().includes(q) ||
      (node.eventDate ?? "").includes(q);
    if (hit) out.push(node);
  }
  return out;
}
