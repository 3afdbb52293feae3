// "Close Tab" of the active tab: nothing with one tab; otherwise the one close path
// of the tab bar, which asks about a dirty tab and about one never saved to a file.

import type { TabInfo } from "../../api/types";

export async function closeActiveTab(
  tabs: readonly TabInfo[],
  activeTab: TabInfo | null,
  closeTabAsked: (id: string) => Promise<void>,
): Promise<void> {
  if (tabs.length <= 1 || !activeTab) return;
  await closeTabAsked(activeTab.id);
}
