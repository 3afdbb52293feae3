// Ordering and grouping of the listed nodes, the match cursor and the count line.

import type { TesNode, TesRegion } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";
import { nodeCentre } from "../regions/containment";

export type SortKey = "default" | "title" | "date" | "degree";

export const SORT_KEYS: readonly { key: SortKey; label: string }[] = [
  { key: "default", label: "Default" },
  { key: "title", label: "A–Z" },
  { key: "date", label: "Date" },
  { key: "degree", label: "# Edges" },
];

const collator = new Intl.Collator();

/** The listed nodes sorted by the key; equal nodes keep the store's order (the list itself for the default key). */
export function sortNodes(
  nodes: readonly TesNode[],
  key: SortKey,
  degree: ReadonlyMap<string, number>,
): readonly TesNode[] {
  if (key === "default") return nodes;
  if (key === "title") {
    const keyed = nodes.map((node) => ({ node, label: displayLabel(node) }));
    keyed.sort((a, b) => collator.compare(a.label, b.label));
    return keyed.map((k) => k.node);
  }
  if (key === "date") {
    return [...nodes].sort((a, b) => {
      const da = a.eventDate || null;
      const db = b.eventDate || null;
      if (da === null || db === null) return da === db ? 0 : da === null ? 1 : -1;
      return da < db ? -1 : da > db ? 1 : 0;
    });
  }
  return [...nodes].sort((a, b) => (degree.get(b.id) ?? 0) - (degree.get(a.id) ?? 0));
}

export interface RegionGroup {
  region: TesRegion;
  nodes: TesNode[];
}

export interface Grouping {
  /** The listed regions in store order, each with its nodes in sorted order. */
  groups: RegionGroup[];
  /** Listed nodes in no region. */
  other: readonly TesNode[];
}

/**
 * Every node goes to the first region of the store's list that contains it
 * (its centre lies in the region, borders included, as `regionContains` tests). A
 * region is listed with an empty search, a title holding the search, or a node.
 */
export function groupByRegion(sorted: readonly TesNode[], regions: readonly TesRegion[], search: string): Grouping {
  // Without regions every listed node is in none: the list itself, without a test per node.
  if (regions.length === 0) return { groups: [], other: sorted };
  // The region rectangles as flat numbers: the centre test runs for every
  // listed node against the regions in store order.
  const n = regions.length;
  const x1 = new Float64Array(n);
  const y1 = new Float64Array(n);
  const x2 = new Float64Array(n);
  const y2 = new Float64Array(n);
  regions.forEach((r, i) => {
    x1[i] = r.x;
    y1[i] = r.y;
    x2[i] = r.x + r.width;
    y2[i] = r.y + r.height;
  });
  const members = regions.map(() => [] as TesNode[]);
  const other: TesNode[] = [];
  for (const node of sorted) {
    const { x, y } = nodeCentre(node, node.x, node.y);
    let index = 0;
    while (index < n && !(x >= x1[index] && x <= x2[index] && y >= y1[index] && y <= y2[index])) index++;
    if (index === n) other.push(node);
    else members[index].push(node);
  }
  const query = search.toLowerCase();
  const groups: RegionGroup[] = [];
  regions.forEach((region, i) => {
    if (query === "" || members[i].length > 0 || region.title.toLowerCase().includes(query)) {
      groups.push({ region, nodes: members[i] });
    }
  });
  return { groups, other };
}

/** The match cursor moved by ±1 over n listed nodes, wrapping. */
export function stepCursor(cursor: number, delta: 1 | -1, n: number): number {
  return (((cursor + delta) % n) + n) % n;
}

export function countLine(
  filtering: boolean,
  listedNodes: number,
  nodes: number,
  listedRegions: number,
  regions: number,
): string {
  return filtering
    ? `${listedNodes} / ${nodes} nodes · ${listedRegions} / ${regions} regions`
    : `${nodes} nodes · ${regions} regions`;
}
