// The open tabs for the whole page: the list the native side last sent, the
// active tab, the tab commands, and the close request that waits for the
// unsaved-changes dialog.

import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TabInfo } from "../api/types";
import { listen } from "../shell/bridge";

export interface TabsValue {
  tabs: TabInfo[];
  activeTab: TabInfo | null;
  loading: boolean;
  closeRequestId: string | null;
  switchTab: (id: string) => Promise<void>;
  createTab: (name: string, presetId: string) => Promise<void>;
  closeTab: (id: string, deleteDb?: boolean) => Promise<void>;
  renameTab: (id: string, name: string) => Promise<void>;
  setTabSavePath: (id: string, path: string) => Promise<void>;
  markTabDirty: (id: string) => Promise<void>;
  markTabClean: (id: string) => Promise<void>;
  recomputeActiveTabDirty: () => Promise<void>;
  requestCloseTab: (id: string) => void;
  clearCloseRequest: () => void;
  /** The one way a user closes a tab (its close button, Close Tab, Ctrl+W). */
  closeTabAsked: (id: string) => Promise<void>;
}

const TabsContext = createContext<TabsValue | null>(null);

export function TabsProvider({ children }: { children?: ReactNode }) {
  const [tabs, setTabs] = useState<TabInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [closeRequestId, setCloseRequestId] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    let heard = false;
    nativeApi.getTabs().then(
      (list) => {
        if (!live) return;
        // A list announced meanwhile is newer than this answer.
        if (!heard) setTabs(list);
        setLoading(false);
      },
      (err: unknown) => {
        if (!live) return;
        console.error("Failed to load tabs:", err);
        setLoading(false);
      },
    );
    let unlisten: (() => void) | null = null;
    void listen<TabInfo[]>("tabs:changed", (list) => {
      if (!live || !Array.isArray(list)) return;
      heard = true;
      setTabs(list);
    }).then((stop) => {
      // A subscription that completes after unmounting ends at once.
      if (live) unlisten = stop;
      else stop();
    });
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  // The commands never change; only the list and the request do.
  const ops = useMemo(
    () => ({
      switchTab: async (id: string) => {
        await nativeApi.switchTab(id);
      },
      createTab: async (name: string, presetId: string) => {
        await nativeApi.createTab(name, presetId);
      },
      closeTab: async (id: string, deleteDb = false) => {
        await nativeApi.closeTab(id, deleteDb);
      },
      renameTab: async (id: string, name: string) => {
        await nativeApi.renameTab(id, name);
      },
      setTabSavePath: async (id: string, path: string) => {
        await nativeApi.setTabSavePath(id, path);
      },
      markTabDirty: async (id: string) => setTabs(await nativeApi.setTabDirty(id, true)),
      markTabClean: async (id: string) => setTabs(await nativeApi.setTabDirty(id, false)),
      recomputeActiveTabDirty: async () => setTabs(await nativeApi.recomputeActiveTabDirty()),
      requestCloseTab: (id: string) => setCloseRequestId(id),
      clearCloseRequest: () => setCloseRequestId(null),
    }),
    [],
  );

  const value = useMemo<TabsValue>(() => {
    const closeTabAsked = async (id: string) => {
      const tab = tabs.find((t) => t.id === id);
      if (!tab) return;
      // A clean tab that lives in a file closes at once.
      if (!tab.dirty && tab.savePath) {
        await ops.closeTab(id, false);
        return;
      }
      const before = tabs.find((t) => t.isActive)?.id ?? null;
      if (!tab.isActive) await ops.switchTab(id);
      // A clean tab never saved to a file loses its database: asked about unless it holds nothing.
      if (!tab.dirty && (await activeGraphIsEmpty())) {
        await ops.closeTab(id, true);
        if (before !== null && before !== id) await ops.switchTab(before);
        return;
      }
      ops.requestCloseTab(id);
    };
    const activeTab = tabs.find((t) => t.isActive) ?? null;
    return { ...ops, tabs, activeTab, loading, closeRequestId, closeTabAsked };
  }, [tabs, loading, closeRequestId, ops]);

  return <TabsContext.Provider value={value}>{children}</TabsContext.Provider>;
}

/** Whether the active tab holds no node, edge, region or graph note; a failed read counts as holding some. */
async function activeGraphIsEmpty(): Promise<boolean> {
  try {
    const [nodes, edges, regions, notes] = await Promise.all([
      nativeApi.getAllNodes(),
      nativeApi.getAllEdges(),
      nativeApi.getAllRegions(),
      nativeApi.getAppSetting("graph_notes"),
    ]);
    const none = (list: unknown) => Array.isArray(list) && list.length === 0;
    return none(nodes) && none(edges) && none(regions) && (notes ?? "").trim() === "";
  } catch {
    return false;
  }
}

export function useTabs(): TabsValue {
  const value = useContext(TabsContext);
  if (!value) throw new Error("useTabs must be used within TabsProvider");
  return value;
}
