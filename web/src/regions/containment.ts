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

/** The centre of a node's box at (x, y), unsized sides counting as 200 x 80. */
export function nodeCentre(node: Pick<NodeBox, "width" | "height">, x: number, y: number): Point {
  return { x: x + (node.width ?? NODE_WIDTH) / 2, y: y + (node.height ?? NODE_HEIGHT) / 2 };
}

/** The point lies in the rectangle, borders included. */
export function rectHolds(rect: RegionRect, point: Point): boolean {
  return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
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
  if (isNode(item)) return rectHolds(region, nodeCentre(item, x, y));
  const area = item.width * item.height;
  if (!(area > 0) || !(region.width * region.height > area)) return false;
  const overlapW = Math.min(x + item.width, region.x + region.width) - Math.max(x, region.x);
  const overlapH = Math.min(y + item.height, region.y + region.height) - Math.max(y, region.y);
  if (overlapW <= 0 || overlapH <= 0) return false;
  return overlapW * overlapH >= area / 2;
}
