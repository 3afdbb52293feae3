// Closing the window with unsaved projects: the tabs that were dirty when the
// close was asked for are offered one by one to save or leave as they are;
// after the last one the window goes. A second close while asking closes at once.

import { useCallback, useEffect, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TabInfo } from "../api/types";
import { useLatest } from "../util/useLatest";
import { destroyWindow, onCloseRequested } from "../shell/shell";
import type { TabsValue } from "../tabs/TabsProvider";
import { askGraphSavePath } from "./graphFileDialog";

export interface QuitGuard {
  quitQueue: string[] | null;
  quitIndex: number;
  quitBusy: boolean;
  /** The listed tab the dialog asks about, or null. */
  quitTab: TabInfo | null;
  handleQuitSave: () => Promise<void>;
  handleQuitDiscard: () => void;
  handleQuitCancel: () => void;
}

type GuardTabs = Pick<TabsValue, "tabs" | "switchTab" | "setTabSavePath" | "markTabClean">;

export function useQuitGuard(tabsValue: GuardTabs): QuitGuard {
  const [quit, setQuit] = useState<{ queue: string[]; index: number } | null>(null);
  const [quitBusy, setBusy] = useState(false);
  const busy = useRef(false);
  const latest = useLatest({ tabs: tabsValue, quit });

  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    onCloseRequested((event) => {
      // While asking, a second close is not stopped: the window goes at once.
      if (latest.current.quit) return;
      const dirty = latest.current.tabs.tabs.filter((t) => t.dirty).map((t) => t.id);
      if (dirty.length === 0) return;
      event.preventDefault();
      setQuit({ queue: dirty, index: 0 });
    }).then(
      (unlisten) => {
        if (live) stop = unlisten;
        else unlisten();
      },
      (err: unknown) => console.error("Taking the close request failed:", err),
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [latest]);

  const advance = useCallback(() => {
    const current = latest.current.quit;
    if (!current) return;
    const next = current.index + 1;
    if (next < current.queue.length) {
      setQuit({ queue: current.queue, index: next });
      return;
    }
    setQuit(null);
    destroyWindow().catch((err: unknown) => console.error("Closing the window failed:", err));
  }, [latest]);

  const quitTab = quit ? (tabsValue.tabs.find((t) => t.id === quit.queue[quit.index]) ?? null) : null;

  const handleQuitSave = useCallback(async () => {
    const { quit: current, tabs } = latest.current;
    const tab = current ? tabs.tabs.find((t) => t.id === current.queue[current.index]) : undefined;
    if (!tab || busy.current) return;
    busy.current = true;
    setBusy(true);
    try {
      const path = tab.savePath || (await askGraphSavePath(tab.name));
      if (!path) return;
      // The save writes the active tab, so the tab becomes active first.
      await tabs.switchTab(tab.id);
      await nativeApi.saveGraphToPath(path);
      await nativeApi.recordRecentProject(tab.name, path);
      await tabs.setTabSavePath(tab.id, path);
      await tabs.markTabClean(tab.id);
      advance();
    } catch (err) {
      console.error("Save before quit failed:", err);
    } finally {
      busy.current = false;
      setBusy(false);
    }
  }, [latest, advance]);

  const handleQuitDiscard = useCallback(() => {
    if (!busy.current) advance();
  }, [advance]);

  const handleQuitCancel = useCallback(() => {
    if (!busy.current) setQuit(null);
  }, []);

  return {
    quitQueue: quit?.queue ?? null,
    quitIndex: quit?.index ?? 0,
    quitBusy,
    quitTab,
    handleQuitSave,
    handleQuitDiscard,
    handleQuitCancel,
  };
}
