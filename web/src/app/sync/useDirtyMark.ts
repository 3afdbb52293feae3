// The tab's unsaved-changes flag: marked at once on a change, recomputed by the
// native side 400 ms after the last one. A guest workspace marks nothing.

import { useCallback } from "react";
import { useTabs } from "../../tabs/TabsProvider";
import { useLatest } from "../../util/useLatest";
import { useTimer } from "../../util/useTimer";

export const DIRTY_RECOMPUTE_MS = 400;

export interface DirtyMark {
  markDirty: () => void;
  scheduleDirtyRecompute: () => void;
}

export function useDirtyMark(guest: boolean): DirtyMark {
  const { activeTab, markTabDirty, recomputeActiveTabDirty } = useTabs();
  const recompute = useTimer(DIRTY_RECOMPUTE_MS, "trailing", () => {
    recomputeActiveTabDirty().catch(() => {});
  });
  const scheduleDirtyRecompute = useCallback(() => {
    if (!guest) recompute();
  }, [guest, recompute]);

  const tab = useLatest(activeTab);
  const markDirty = useCallback(() => {
    if (guest) return;
    const current = tab.current;
    if (!current) return;
    if (!current.dirty) markTabDirty(current.id).catch((err) => console.error("Marking the tab dirty failed:", err));
    scheduleDirtyRecompute();
  }, [guest, tab, markTabDirty, scheduleDirtyRecompute]);

  return { markDirty, scheduleDirtyRecompute };
}
