// Locking and minimising a region: the set changes at once, the graph API is told
// without waiting, and a real change is one undo entry unless recording is suppressed.

import type { HistoryEntry } from "../../store/history";

export type RegionFlag = "locked" | "minimized";

export interface RegionFlagDeps {
  /** Writes the flag: the graph store (which changes the record too) or the graph API. */
  api: {
    setRegionLocked: (id: string, value: boolean) => Promise<unknown>;
    setRegionMinimized: (id: string, value: boolean) => Promise<unknown>;
  };
  /** The current set of regions with the flag. */
  current: () => ReadonlySet<string>;
  /** Puts the region in or out of the set. */
  apply: (regionId: string, value: boolean) => void;
  markDirty: () => void;
  push: (entry: HistoryEntry) => void;
  /** True while the paste action restores flags. */
  suppressed: () => boolean;
}

export function setRegionFlag(deps: RegionFlagDeps, flag: RegionFlag, regionId: string, value: boolean): void {
  const previous = deps.current().has(regionId);
  const write = (v: boolean) => {
    deps.apply(regionId, v);
    const call = flag === "locked" ? deps.api.setRegionLocked(regionId, v) : deps.api.setRegionMinimized(regionId, v);
    // A refused call leaves the screen as it is until the next reload re-derives the set.
    call.catch(() => {});
    deps.markDirty();
  };
  write(value);
  if (deps.suppressed() || previous === value) return;
  deps.push({ undo: async () => write(previous), redo: async () => write(value) });
}
