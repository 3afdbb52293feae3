// Save, Save As and Open of the workspace's File menu: which commands run, in
// which order, and the toast that tells the user how it went.

import { nativeApi } from "../api/nativeApi";
import type { TabInfo } from "../api/types";
import { GRAPH_FILE_FILTERS, graphFileBase, lastComponent } from "../files/fileStem";
import { openDialog } from "../shell/shell";
import type { TabsValue } from "../tabs/TabsProvider";
import { askGraphSavePath } from "./graphFileDialog";

export interface SaveContext {
  activeTab: TabInfo | null;
  currentSavePath: string | null;
  tabs: Pick<TabsValue, "setTabSavePath" | "markTabClean" | "renameTab">;
  setCurrentSavePath: (path: string) => void;
  showToast: (msg: string, ok: boolean) => void;
}

/** A failure as the user reads it: the command's rejection text, or an error's text form. */
export function failureText(err: unknown): string {
  return typeof err === "string" ? err : String(err);
}

function recordRecent(name: string, path: string) {
  // Not awaited: the recent list is a convenience, the save has already succeeded.
  nativeApi
    .recordRecentProject(name, path)
    .catch((err: unknown) => console.error("Recording the project failed:", err));
}

/** Save As: asks for a file, writes the graph there and names the tab after the file. */
export async function saveProjectAs(ctx: SaveContext): Promise<void> {
  const path = await askGraphSavePath(ctx.activeTab?.name);
  if (!path) return;
  try {
    await nativeApi.saveGraphToPath(path);
    ctx.setCurrentSavePath(path);
    const tab = ctx.activeTab;
    if (tab) {
      const base = graphFileBase(path);
      await ctx.tabs.markTabClean(tab.id);
      await ctx.tabs.setTabSavePath(tab.id, path);
      await ctx.tabs.renameTab(tab.id, base);
      recordRecent(base, path);
    }
    ctx.showToast("Saved: " + lastComponent(path), true);
  } catch (err) {
    ctx.showToast("Save failed: " + failureText(err), false);
  }
}

/** Save: writes to the current save path without asking; Save As when there is none. */
export async function saveProject(ctx: SaveContext): Promise<void> {
  if (!ctx.currentSavePath) return saveProjectAs(ctx);
  try {
    const written = await nativeApi.saveGraphToPath(ctx.currentSavePath);
    const tab = ctx.activeTab;
    if (tab) {
      await ctx.tabs.setTabSavePath(tab.id, written);
      await ctx.tabs.markTabClean(tab.id);
      recordRecent(tab.name, written);
    }
    ctx.showToast("Saved: " + lastComponent(written), true);
  } catch (err) {
    ctx.showToast("Save failed: " + failureText(err), false);
  }
}

/** Asks for a graph file and opens it as a tab; the native side announces the new tab list. */
export async function openProject(showToast?: (msg: string, ok: boolean) => void): Promise<void> {
  try {
    const path = await openDialog({ multiple: false, directory: false, filters: GRAPH_FILE_FILTERS });
    if (typeof path === "string") await nativeApi.openPathAsTab(path);
  } catch (err) {
    console.error("Open project failed:", err);
    showToast?.("Failed to open project: " + failureText(err), false);
  }
}
