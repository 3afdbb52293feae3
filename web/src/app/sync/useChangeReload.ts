// Reloads the graph store after the native side's change events, and in a guest
// workspace after the host's change stream. The store counts the finished reloads
// in the commit that brings their lists, so a reload renders the workspace once.

import { useCallback, useEffect } from "react";
import { listen } from "../../shell/bridge";
import { useLatest } from "../../util/useLatest";
import { useTimer } from "../../util/useTimer";

export const NATIVE_CHANGE_MS = 100;
export const GUEST_CHANGE_MS = 40;

export function useChangeReload(
  reloadStore: () => Promise<void>,
  guest: boolean,
  subscribeGuestChanges: ((onChange: () => void) => () => void) | null | undefined,
): void {
  const storeReload = useLatest(reloadStore);
  const reload = useCallback(() => {
    storeReload.current().catch((err: unknown) => console.error("Reload failed:", err));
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
}
