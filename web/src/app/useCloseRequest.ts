// The answers to a pending close request: save the project (asking for a file
// when it has none) and close its tab; close it without saving; or cancel.

import { useCallback, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TabInfo } from "../api/types";
import { askGraphSavePath } from "../project/graphFileDialog";
import { useTabs } from "../tabs/TabsProvider";

export interface CloseRequest {
  /** The requested tab while it is listed. */
  tab: TabInfo | null;
  busy: boolean;
  save: () => Promise<void>;
  discard: () => Promise<void>;
  cancel: () => void;
}

export function useCloseRequest(): CloseRequest {
  const { tabs, closeRequestId, setTabSavePath, markTabClean, clearCloseRequest, closeTab } = useTabs();
  const tab = tabs.find((t) => t.id === closeRequestId) ?? null;
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  const save = useCallback(async () => {
    if (running.current || !tab) return;
    running.current = true;
    setBusy(true);
    try {
      const path = tab.savePath || (await askGraphSavePath(tab.name));
      if (!path) return;
      await nativeApi.saveGraphToPath(path);
      await nativeApi.recordRecentProject(tab.name, path);
      await setTabSavePath(tab.id, path);
      await markTabClean(tab.id);
      clearCloseRequest();
      await closeTab(tab.id, false);
    } catch (err) {
      console.error("Save before close failed:", err);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, [tab, setTabSavePath, markTabClean, clearCloseRequest, closeTab]);

  const discard = useCallback(async () => {
    if (running.current || !tab) return;
    clearCloseRequest();
    // A project never saved to a file has nothing else: its database goes with it.
    await closeTab(tab.id, !tab.savePath);
  }, [tab, clearCloseRequest, closeTab]);

  const cancel = useCallback(() => {
    if (!running.current) clearCloseRequest();
  }, [clearCloseRequest]);

  return { tab, busy, save, discard, cancel };
}
