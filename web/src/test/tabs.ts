// A tab as the native side lists it: the active, dirty, never-saved "Project 1" unless told otherwise.

import type { TabInfo } from "../api/types";

export const tabInfo = (over: Partial<TabInfo> = {}): TabInfo => ({
  id: "t1",
  name: "Project 1",
  savePath: null,
  order: 0,
  isActive: true,
  dirty: true,
  ...over,
});
