// Keeps one workspace in step with the native side, one hook per job: reloads after
// change events, tells session guests about local changes, marks the tab dirty and
// has the native side recompute the flag. All timers belong to the workspace and end
// with it.

import { useEffect, useRef } from "react";
import type { TesEdge, TesNode, TesRegion } from "../api/types";
import { useLatest } from "../util/useLatest";
import { useChangeReload } from "./sync/useChangeReload";
import { useDirtyMark } from "./sync/useDirtyMark";
import { usePublishChange } from "./sync/usePublishChange";

export interface SyncedStore {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  loading: boolean;
  mutationSeq: number;
  /** The store's finished reloads. */
  reloads: number;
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
}

export function useWorkspaceSync(store: SyncedStore, options: WorkspaceSyncOptions): WorkspaceSync {
  const { guest, subscribeGuestChanges, onReloaded } = options;
  useChangeReload(store.store.reload, guest, subscribeGuestChanges);
  const reloadCount = store.reloads;
  const { markDirty, scheduleDirtyRecompute } = useDirtyMark(guest);
  usePublishChange(store, guest);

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

  return { reloadCount, markDirty, scheduleDirtyRecompute };
}
