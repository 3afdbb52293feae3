// Edges while minimised regions hide cards: an edge to a hidden card is drawn
// from the region that hides it, and an edge inside one region is not drawn.

import type { TesEdge } from "../api/types";
import { drawnAsStored, REMAP_SUFFIX, type DrawnEdge } from "../canvas/canvasLogic";

/** `owners` maps each hidden node id to the region that draws it (see `hiddenOwners`). */
export function redirectEdges(edges: readonly TesEdge[], owners: ReadonlyMap<string, string>): DrawnEdge[] {
  if (owners.size === 0) return drawnAsStored(edges);
  const out: DrawnEdge[] = [];
  for (const edge of edges) {
    const from = owners.get(edge.sourceId);
    const to = owners.get(edge.targetId);
    if (from !== undefined && from === to) continue;
    const redirected = from !== undefined || to !== undefined;
    out.push({
      edge,
      id: redirected ? edge.id + REMAP_SUFFIX : edge.id,
      source: from ?? edge.sourceId,
      target: to ?? edge.targetId,
      redirected,
    });
  }
  return out;
}
