// Laid-out positions next to locked regions: a node inside one stays where it is,
// a node whose new box centre falls into one goes just below it.

import type { NodePosition, TesNode, TesRegion } from "../api/types";
import { NODE_HALF_HEIGHT, NODE_HALF_WIDTH } from "../canvas/nodeHelpers";
import { rectHolds, regionContains } from "../regions/containment";

/** The gap between a locked region's bottom edge and a node moved below it. */
export const BELOW_LOCKED_GAP = 24;

export function avoidLockedRegions(
  nodes: readonly TesNode[],
  positions: readonly NodePosition[],
  locked: readonly TesRegion[],
): NodePosition[] {
  if (locked.length === 0) return [...positions];
  const byId = new Map(nodes.map((n) => [n.id, n]));
  return positions.map((p) => {
    const node = byId.get(p.id);
    if (node && locked.some((r) => regionContains(r, node))) return { id: p.id, x: node.x, y: node.y };
    const centre = { x: p.x + NODE_HALF_WIDTH, y: p.y + NODE_HALF_HEIGHT };
    const region = locked.find((r) => rectHolds(r, centre));
    return region ? { id: p.id, x: p.x, y: region.y + region.height + BELOW_LOCKED_GAP } : p;
  });
}
