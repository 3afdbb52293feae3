// Whether a region holds a node (by its centre) or another region (by at
// least half of its area).

import type { TesNode, TesRegion } from "../api/types";
import { NODE_HEIGHT, NODE_WIDTH } from "../canvas/nodeHelpers";

export type RegionRect = Pick<TesRegion, "id" | "x" | "y" | "width" | "height">;
export type NodeBox = Pick<TesNode, "id" | "x" | "y" | "width" | "height" | "kind">;

export interface Point {
  x: number;
  y: number;
}

function isNode(item: NodeBox | RegionRect): item is NodeBox {
  return "kind" in item;
}

/**
 * Containment of a node or region in a region; `position` replaces the item's
 * own x and y (a drop position). A region never contains itself.
 */
export function regionContains(region: RegionRect, item: NodeBox | RegionRect, position?: Point): boolean {
  if (item.id === region.id) return false;
  const x = position ? position.x : item.x;
  const y = position ? position.y : item.y;
  if (isNode(item)) {
    const cx = x + (item.width ?? NODE_WIDTH) / 2;
    const cy = y + (item.height ?? NODE_HEIGHT) / 2;
    return cx >= region.x && cx <= region.x + region.width && cy >= region.y && cy <= region.y + region.height;
  }
  const area = item.width * item.height;
  if (!(area > 0) || !(region.width * region.height > area)) return false;
  const overlapW = Math.min(x + item.width, region.x + region.width) - Math.max(x, region.x);
  const overlapH = Math.min(y + item.height, region.y + region.height) - Math.max(y, region.y);
  if (overlapW <= 0 || overlapH <= 0) return false;
  return overlapW * overlapH >= area / 2;
}
