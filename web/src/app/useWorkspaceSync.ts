// Keeps one workspace in step with the native side: reloads after change events,
// tells session guests about local changes, marks the tab dirty and has the
// native side recompute the flag, and saves the graph notes. All timers belong
// to the workspace and end with it.

import { useCallback, useEffect, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TesEdge, TesNode, TesRegion } from "../api/types";
import { listen } from "../shell/bridge";
import { useTabs } from "../tabs/TabsProvider";
import { useLatest } from "../util/useLatest";

export const NATIVE_CHANGE_MS = 100;
export const GUEST_CHANGE_MS = 40;
export const PUBLISH_MS = 60;
export const DIRTY_RECOMPUTE_MS = 400;
export const NOTES_SAVE_MS = 250;

export interface SyncedStore {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  loading: boolean;
  mutationSeq: number;
  store: { reload: () => Promise<void> };
}

export interface WorkspaceSyncOptions {
  guest: boolean;
  /** The host's change stream of a guest workspace. */
  subscribeGuestChanges?: ((onChange: () => void) => () => void) | null;
  /** Runs after each finished reload, before the dirty flag is recomputed. */
  onReloaded?: () => void;
}

export interface WorkspaceSync {
  reloadCount: number;
  markDirty: () => void;
  scheduleDirtyRecompute: () => void;
  saveGraphNotes: (text: string) => void;
}

type Timer = ReturnType<typeof setTimeout>;

/**
 * A timer owned by the workspace. Leading: the first call starts it and calls while
 * it is pending start nothing. Trailing: every call starts it anew, so it fires once
 * after the last call.
 */
function useTimer(ms: number, mode: "leading" | "trailing", action: () => void) {
  const timer = useRef<Timer | null>(null);
  const latest = useLatest(action);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    },
    [],
  );
  return useCallback(() => {
    if (timer.current) {
      if (mode === "leading") return;
      clearTimeout(timer.current);
    }
    timer.current = setTimeout(() => {
      timer.current = null;
      latest.current();
    }, ms);
  }, [ms, mode, latest]);
}

export function useWorkspaceSync(store: SyncedStore, options: WorkspaceSyncOptions): WorkspaceSync {
  const { guest, subscribeGuestChanges, onReloaded } = options;
  const { activeTab, markTabDirty, recomputeActiveTabDirty } = useTabs();
  const [reloadCount, setReloadCount] = useState(0);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const storeReload = useLatest(store.store.reload);
  const reload = useCallback(() => {
    storeReload.current().then(
      () => live.current && setReloadCount((n) => n + 1),
      (err: unknown) => console.error("Reload failed:", err),
    );
  }, [storeReload]);

  const nativeChanged = useTimer(NATIVE_CHANGE_MS, "leading", reload);
  const guestChanged = useTimer(GUEST_CHANGE_MS, "leading", reload);

  useEffect(() => {
    let active = true;
    let stop: (() => void) | null = null;
    void listen("api:graph-changed", () => nativeChanged()).then((unlisten) => {
      // A subscription that completes after the workspace went away ends at once.
      if (active) stop = unlisten;
      else unlisten();
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [nativeChanged]);

  useEffect(() => {
    if (!guest || !subscribeGuestChanges) return;
    return subscribeGuestChanges(() => guestChanged());
  }, [guest, subscribeGuestChanges, guestChanged]);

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

  // Guests learn of a change from the event stream that publish_change feeds.
  const publish = useTimer(PUBLISH_MS, "trailing", () => {
    nativeApi.publishChange().catch(() => {});
  });
  const lists = useRef({ nodes: store.nodes, edges: store.edges, regions: store.regions });
  useEffect(() => {
    const seen = lists.current;
    if (seen.nodes === store.nodes && seen.edges === store.edges && seen.regions === store.regions) return;
    lists.current = { nodes: store.nodes, edges: store.edges, regions: store.regions };
    if (!guest) publish();
  }, [store.nodes, store.edges, store.regions, guest, publish]);

  const seenSeq = useRef(store.mutationSeq);
  useEffect(() => {
    if (store.mutationSeq <= seenSeq.current) return;
    seenSeq.current = store.mutationSeq;
    markDirty();
  }, [store.mutationSeq, markDirty]);

  const handledReloads = useRef(0);
  const reloaded = useLatest(onReloaded);
  useEffect(() => {
    if (reloadCount <= handledReloads.current || store.loading) return;
    handledReloads.current = reloadCount;
    reloaded.current?.();
    scheduleDirtyRecompute();
  }, [reloadCount, store.loading, reloaded, scheduleDirtyRecompute]);

  // A notes save still pending when the workspace goes away is dropped: the
  // native side has already switched to the next project.
  const notesText = useRef("");
  const saveNotes = useTimer(NOTES_SAVE_MS, "trailing", () => {
    nativeApi.setAppSetting("graph_notes", notesText.current).catch((err) => {
      console.error("Saving the graph notes failed:", err);
    });
  });
  const saveGraphNotes = useCallback(
    (text: string) => {
      notesText.current = text;
      saveNotes();
      markDirty();
    },
    [saveNotes, markDirty],
  );

  return { reloadCount, markDirty, scheduleDirtyRecompute, saveGraphNotes };
}
