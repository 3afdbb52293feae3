// How regions and cards lie in each other: the nesting of every item in its
// innermost region, what a region holds, hides and carries, and the stacking of
// region frames.

import type { TesRegion } from "../api/types";
import { NODE_HEIGHT, NODE_WIDTH } from "../canvas/nodeHelpers";
import { regionContains, type NodeBox, type RegionRect } from "./containment";

/** The header strip of a region; a minimised region is drawn this high. */
export const REGION_HEADER = 28;
/** A node box must overlap a region's body by this much to be hidden by it (75 % of 200 x 80). */
export const HIDE_AREA = 0.75 * NODE_WIDTH * NODE_HEIGHT;

export interface RegionNesting {
  /** Every node and region id to the id of its innermost region, or null. */
  parentOf: Map<string, string | null>;
  /** A region id to the ids whose parent it is: nodes first in list order, then regions. */
  childrenOf: Map<string, string[]>;
}

const area = (r: { width: number; height: number }) => r.width * r.height;

/** The smallest region holding the item; the first in the list on equal areas. */
function innermost(item: NodeBox | RegionRect, regions: readonly RegionRect[]): string | null {
  let best: RegionRect | null = null;
  for (const r of regions) {
    if (!regionContains(r, item)) continue;
    if (best === null || area(r) < area(best)) best = r;
  }
  return best ? best.id : null;
}

export function regionNesting(nodes: readonly NodeBox[], regions: readonly RegionRect[]): RegionNesting {
  const parentOf = new Map<string, string | null>();
  const childrenOf = new Map<string, string[]>(regions.map((r) => [r.id, []]));
  for (const item of [...nodes, ...regions]) {
    const parent = innermost(item, regions);
    parentOf.set(item.id, parent);
    if (parent !== null) childrenOf.get(parent)?.push(item.id);
  }
  return { parentOf, childrenOf };
}

/** Every id reached from the region through the nesting, each once, deeper regions included. */
export function regionDescendants(
  regionId: string,
  nesting: RegionNesting,
  regionIds: ReadonlySet<string>,
): Set<string> {
  const out = new Set<string>();
  const stack = [regionId];
  while (stack.length > 0) {
    const id = stack.pop() as string;
    for (const child of nesting.childrenOf.get(id) ?? []) {
      if (out.has(child) || child === regionId) continue;
      out.add(child);
      if (regionIds.has(child)) stack.push(child);
    }
  }
  return out;
}

/** What a locked region holds: every node and region inside it, direct and deeper ones alike. */
export function regionMembers(
  region: RegionRect,
  nodes: readonly NodeBox[],
  regions: readonly RegionRect[],
): Set<string> {
  const out = new Set<string>();
  for (const item of [...nodes, ...regions]) if (regionContains(region, item)) out.add(item.id);
  return out;
}

/**
 * Whether minimising the region hides the node: the 200 x 80 box at the node's
 * x and y (its own size aside) overlaps the body below the header by 75 % or more.
 */
export function hidesNode(region: RegionRect, node: { x: number; y: number }): boolean {
  const top = region.y + REGION_HEADER;
  const w = Math.min(node.x + NODE_WIDTH, region.x + region.width) - Math.max(node.x, region.x);
  const h = Math.min(node.y + NODE_HEIGHT, region.y + region.height) - Math.max(node.y, top);
  return w > 0 && h > 0 && w * h >= HIDE_AREA;
}

export function hiddenNodeIds(region: RegionRect, nodes: readonly { id: string; x: number; y: number }[]): Set<string> {
  return new Set(nodes.filter((n) => hidesNode(region, n)).map((n) => n.id));
}

/** The nodes inside the region by their centre, for selecting a region's contents. */
export function nodesInRegion(region: RegionRect, nodes: readonly NodeBox[]): Set<string> {
  return new Set(nodes.filter((n) => regionContains(region, n)).map((n) => n.id));
}

/**
 * The z-index of every region frame: by `zOrder`, larger areas first on equal
 * orders, the selected one after the others on equal areas; the i-th of n gets i − n.
 */
export function regionZIndices(
  regions: readonly Pick<TesRegion, "id" | "zOrder" | "width" | "height">[],
  selectedId: string | null,
): Map<string, number> {
  const order = regions
    .map((r, index) => ({ r, index }))
    .sort(
      (a, b) =>
        a.r.zOrder - b.r.zOrder ||
        area(b.r) - area(a.r) ||
        Number(a.r.id === selectedId) - Number(b.r.id === selectedId) ||
        a.index - b.index,
    );
  return new Map(order.map(({ r }, i) => [r.id, i - order.length]));
}
