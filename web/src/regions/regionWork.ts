// The canvas's working state of regions, as plain functions over one value: the
// member set of every locked region, the hidden set of every minimised one, and
// what locking, minimising, resizing and dropping do to them.

import type { TesEdge } from "../api/types";
import { sameMembers } from "../store/itemSets";
import type { NodeBox, Point, RegionRect } from "./containment";
import { regionContains } from "./containment";
import { hiddenNodeIds, regionMembers, type RegionNesting } from "./geometry";

export interface RegionWork {
  /** Locked region id to the ids of the cards and regions it holds. */
  members: ReadonlyMap<string, ReadonlySet<string>>;
  /** Minimised region id to the node ids it hides, in the order the sets were taken. */
  hidden: ReadonlyMap<string, ReadonlySet<string>>;
}

export const NO_WORK: RegionWork = { members: new Map(), hidden: new Map() };

export interface Items {
  nodes: readonly NodeBox[];
  regions: readonly RegionRect[];
}

function withEntry<V>(map: ReadonlyMap<string, V>, id: string, value: V | null): Map<string, V> {
  const out = new Map(map);
  out.delete(id);
  if (value !== null) out.set(id, value);
  return out;
}

export function takeMembers(work: RegionWork, region: RegionRect, items: Items): RegionWork {
  return { ...work, members: withEntry(work.members, region.id, regionMembers(region, items.nodes, items.regions)) };
}

export function dropMembers(work: RegionWork, regionId: string): RegionWork {
  return work.members.has(regionId) ? { ...work, members: withEntry(work.members, regionId, null) } : work;
}

export function takeHidden(work: RegionWork, region: RegionRect, items: Items): RegionWork {
  return { ...work, hidden: withEntry(work.hidden, region.id, hiddenNodeIds(region, items.nodes)) };
}

export function dropHidden(work: RegionWork, regionId: string): RegionWork {
  return work.hidden.has(regionId) ? { ...work, hidden: withEntry(work.hidden, regionId, null) } : work;
}

function added(prev: ReadonlySet<string>, next: ReadonlySet<string>): string[] {
  return [...next].filter((id) => !prev.has(id));
}

export interface FlagChange {
  prevLocked: ReadonlySet<string>;
  locked: ReadonlySet<string>;
  prevMinimized: ReadonlySet<string>;
  minimized: ReadonlySet<string>;
}

/**
 * The sets follow a change of the locked and minimised ids that did not come from
 * the region's own buttons (a load, reload, undo or paste): a set is taken for a
 * region new in its set, without expanding anything, and dropped for one that left.
 */
export function followFlags(work: RegionWork, change: FlagChange, items: Items): RegionWork {
  const byId = new Map(items.regions.map((r) => [r.id, r]));
  let out = work;
  for (const id of added(change.locked, change.prevLocked)) out = dropMembers(out, id);
  for (const id of added(change.minimized, change.prevMinimized)) out = dropHidden(out, id);
  for (const id of added(change.prevLocked, change.locked)) {
    const region = byId.get(id);
    if (region && !out.members.has(id)) out = takeMembers(out, region, items);
  }
  for (const id of added(change.prevMinimized, change.minimized)) {
    const region = byId.get(id);
    if (region && !out.hidden.has(id)) out = takeHidden(out, region, items);
  }
  return out;
}

/** The work as the canvas drew it, with the locked and minimised ids it was drawn for. */
export interface FollowedWork {
  work: RegionWork;
  locked: ReadonlySet<string>;
  minimized: ReadonlySet<string>;
}

export const NO_FOLLOWED: FollowedWork = { work: NO_WORK, locked: new Set(), minimized: new Set() };

/**
 * The work for the records as they are now, from the work drawn last: the sets follow
 * the flags that changed since and lose deleted ids. The same value when nothing changes.
 */
export function followWork(drawn: FollowedWork, state: FlagState): FollowedWork {
  const change = {
    prevLocked: drawn.locked,
    locked: state.locked,
    prevMinimized: drawn.minimized,
    minimized: state.minimized,
  };
  const work = pruneWork(followFlags(drawn.work, change, state), state);
  if (work === drawn.work && sameMembers(drawn.locked, state.locked) && sameMembers(drawn.minimized, state.minimized))
    return drawn;
  return { work, locked: state.locked, minimized: state.minimized };
}

/** Ids no longer among the nodes and regions leave every set; a deleted region's sets go. */
export function pruneWork(work: RegionWork, items: Items): RegionWork {
  if (work.members.size === 0 && work.hidden.size === 0) return work;
  const live = new Set([...items.nodes.map((n) => n.id), ...items.regions.map((r) => r.id)]);
  let changed = false;
  const prune = (map: ReadonlyMap<string, ReadonlySet<string>>) => {
    const out = new Map<string, ReadonlySet<string>>();
    for (const [id, set] of map) {
      if (!live.has(id)) {
        changed = true;
        continue;
      }
      const kept = [...set].filter((m) => live.has(m));
      if (kept.length !== set.size) changed = true;
      out.set(id, kept.length === set.size ? set : new Set(kept));
    }
    return out;
  };
  const next = { members: prune(work.members), hidden: prune(work.hidden) };
  return changed ? next : work;
}

/** The region that draws each hidden node: the first, in the order the hidden sets were taken. */
export function hiddenOwners(work: Pick<RegionWork, "hidden">): Map<string, string> {
  const out = new Map<string, string>();
  for (const [regionId, ids] of work.hidden) for (const id of ids) if (!out.has(id)) out.set(id, regionId);
  return out;
}

/** Every node or region whose innermost region is locked and expanded. */
export function capturedIds(
  nesting: RegionNesting,
  locked: ReadonlySet<string>,
  minimized: ReadonlySet<string>,
): Set<string> {
  const out = new Set<string>();
  for (const [id, parent] of nesting.parentOf)
    if (parent !== null && locked.has(parent) && !minimized.has(parent)) out.add(id);
  return out;
}

/** Every edge whose two ends lie in the member set of one locked region. */
export function capturedEdgeIds(
  edges: readonly Pick<TesEdge, "id" | "sourceId" | "targetId">[],
  work: RegionWork,
  locked: ReadonlySet<string>,
): Set<string> {
  const sets = [...work.members].filter(([id]) => locked.has(id)).map(([, set]) => set);
  const out = new Set<string>();
  if (sets.length === 0) return out;
  for (const e of edges) if (sets.some((s) => s.has(e.sourceId) && s.has(e.targetId))) out.add(e.id);
  return out;
}

/** The calls of the region buttons into the workspace. */
export interface RegionFlagCalls {
  onRegionLock: (id: string, locked: boolean) => void;
  onRegionMinimize: (id: string, minimized: boolean) => void;
}

export interface FlagState extends Items {
  locked: ReadonlySet<string>;
  minimized: ReadonlySet<string>;
}

type Flag = "locked" | "minimized";

const FLAGS = {
  locked: { take: takeMembers, drop: dropMembers, call: "onRegionLock", other: "minimized" },
  minimized: { take: takeHidden, drop: dropHidden, call: "onRegionMinimize", other: "locked" },
} as const;

/**
 * A region button: turning a flag on first turns the other one off (its own step),
 * then takes the flag's set; turning it off drops the set.
 */
function flipFlag(
  work: RegionWork,
  state: FlagState,
  flag: Flag,
  id: string,
  value: boolean,
  calls: RegionFlagCalls,
): RegionWork {
  const own = FLAGS[flag];
  const region = state.regions.find((r) => r.id === id);
  if (!value || !region) {
    calls[own.call](id, value);
    return own.drop(work, id);
  }
  let out = work;
  const other = FLAGS[own.other];
  if (state[own.other].has(id)) {
    out = other.drop(out, id);
    calls[other.call](id, false);
  }
  out = own.take(out, region, state);
  calls[own.call](id, true);
  return out;
}

/** Lock on expands a minimised region first; lock off drops the member set. */
export function lockRegion(
  work: RegionWork,
  state: FlagState,
  id: string,
  locked: boolean,
  calls: RegionFlagCalls,
): RegionWork {
  return flipFlag(work, state, "locked", id, locked, calls);
}

/** Minimising unlocks a locked region first, then takes the hidden set; expanding drops it. */
export function minimizeRegion(
  work: RegionWork,
  state: FlagState,
  id: string,
  minimized: boolean,
  calls: RegionFlagCalls,
): RegionWork {
  return flipFlag(work, state, "minimized", id, minimized, calls);
}

/** A dropped item joins the member set of every other locked, expanded region holding it, and leaves the rest. */
export function dropIntoMembers(
  work: RegionWork,
  state: FlagState,
  item: NodeBox | RegionRect,
  position: Point,
): RegionWork {
  let members: Map<string, ReadonlySet<string>> | null = null;
  for (const region of state.regions) {
    const set = work.members.get(region.id);
    if (region.id === item.id || !set || !state.locked.has(region.id) || state.minimized.has(region.id)) continue;
    const inside = regionContains(region, item, position);
    if (inside === set.has(item.id)) continue;
    const next = new Set(set);
    if (inside) next.add(item.id);
    else next.delete(item.id);
    members ??= new Map(work.members);
    members.set(region.id, next);
  }
  return members ? { ...work, members } : work;
}
