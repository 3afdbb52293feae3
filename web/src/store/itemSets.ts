// The pin, expand-pin, lock and minimise flags of the graph's records as id sets,
// the selector through which the workspace reads them.

import type { TesNode, TesRegion } from "../api/types";

export interface ItemSets {
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
}

function idsWhere<T extends { id: string }>(list: readonly T[], test: (item: T) => boolean): Set<string> {
  return new Set(list.filter(test).map((item) => item.id));
}

/** The flags of the loaded records as id sets. */
export function deriveItemSets(nodes: readonly TesNode[], regions: readonly TesRegion[]): ItemSets {
  return {
    pinnedNodeIds: idsWhere(nodes, (n) => n.isPinned),
    pinnedExpandIds: idsWhere(nodes, (n) => n.isExpandPinned),
    lockedRegionIds: idsWhere(regions, (r) => r.isLocked),
    minimizedRegionIds: idsWhere(regions, (r) => r.isMinimized),
  };
}

/** Whether the two sets hold the same ids. */
export function sameMembers(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

/** The new sets, each one the previous set itself where its members did not change. */
export function keepUnchanged(previous: ItemSets, next: ItemSets): ItemSets {
  const keep = (key: keyof ItemSets) => (sameMembers(previous[key], next[key]) ? previous[key] : next[key]);
  const out: ItemSets = {
    pinnedNodeIds: keep("pinnedNodeIds"),
    pinnedExpandIds: keep("pinnedExpandIds"),
    lockedRegionIds: keep("lockedRegionIds"),
    minimizedRegionIds: keep("minimizedRegionIds"),
  };
  const same = (Object.keys(out) as (keyof ItemSets)[]).every((key) => out[key] === previous[key]);
  return same ? previous : out;
}
