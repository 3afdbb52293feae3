// Where a new connection dropped on the canvas goes. On a card it joins that card:
// the canvas library takes the handle nearest the pointer within a radius, which
// can be a neighbour's (its handles sit closer, or the card under the pointer has
// not been measured yet), so the card under the pointer decides.

import type { Point } from "../util/positions";
import { SIDES, type Side } from "./cardBoxes";
import { containsPoint, type Box } from "./spatialIndex";

export interface DropConnection {
  source: string;
  target: string;
  sourceHandle: string | null;
  targetHandle: string | null;
}

/** The side of the card nearest a point inside it; on a tie the first of top, bottom, left, right. */
export function nearestSide(card: Box, p: Point): Side {
  const distance: Record<Side, number> = {
    top: Math.abs(p.y - card.y),
    bottom: Math.abs(card.y + card.height - p.y),
    left: Math.abs(p.x - card.x),
    right: Math.abs(card.x + card.width - p.x),
  };
  return SIDES.reduce((best, side) => (distance[side] < distance[best] ? side : best));
}

/**
 * The connection a drop at `point` makes, started at a handle of `from`: exactly on a handle
 * (`onHandle`) the library's own choice, which is that handle; on a card (`under`, the topmost
 * card there) to that card, at the handle of its side nearest the pointer (the library's handle
 * bounds may be estimates); none on the card it started from; off every card the library's own
 * choice (a handle within its reach), or none.
 */
export function dropConnection(
  from: { nodeId: string; handleId: string | null },
  under: { id: string; box: Box } | null,
  point: Point,
  library: DropConnection | null,
  onHandle = false,
): DropConnection | null {
  if (onHandle || !under || !containsPoint(under.box, point)) return library;
  if (under.id === from.nodeId) return null;
  return {
    source: from.nodeId,
    target: under.id,
    sourceHandle: from.handleId,
    targetHandle: nearestSide(under.box, point),
  };
}
