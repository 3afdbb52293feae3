// The workspace's menus, built from the action table: each entry's label and
// shortcut are the table's, its run the workspace's. An action the workspace may
// not run (or cannot run yet) is left out, and the menu bar shows its item disabled.

import type { Menu, MenuEntry, MenuItem } from "../../bars/MenuBar";
import { ACTIONS, labelOf, type ActionRuns, type ActionSpec } from "../../intents/actionTable";

export interface MenuContext {
  tabCount: number;
  savePath: string | null;
  nodeCount: number;
  anythingSelected: boolean;
  /** The canvas selection has nodes, or a node is selected. */
  nodesSelected: boolean;
  clipboardHasItems: boolean;
  session: { role: "host" | "guest" } | null;
  /** The runs the workspace may use (gated by the action table). */
  actions: Partial<ActionRuns>;
}

const SEP: MenuItem = { sep: true };

export function buildMenus(c: MenuContext): Menu[] {
  const item = (id: keyof ActionRuns, over: Partial<MenuEntry> = {}): MenuItem => {
    const { shortcut } = ACTIONS[id] as ActionSpec;
    return { label: labelOf(id), ...(shortcut ? { shortcut } : {}), action: c.actions[id], ...over };
  };
  const noNodes = { disabled: c.nodeCount === 0 };
  const nothing = { disabled: !c.anythingSelected };
  const share: MenuItem[] = c.session
    ? [item("endSession", { label: c.session.role === "host" ? "Stop Hosting" : "Leave Session" })]
    : [item("hostSession"), item("joinSession")];
  return [
    {
      label: "File",
      items: [
        item("newProject"),
        item("closeTab", { disabled: c.tabCount <= 1 }),
        SEP,
        item("save", { label: c.savePath ? "Save" : "Save…" }),
        item("saveAs"),
        item("openProject"),
        SEP,
        item("exportPng"),
        item("exportCsv", noNodes),
        item("copyMermaid", noNodes),
        item("copyDot", noNodes),
      ],
    },
    {
      label: "Graph Objects",
      items: [
        item("addNode"),
        SEP,
        item("addNote"),
        item("addImage"),
        item("addVideo"),
        item("addAudio"),
        item("addFile"),
        SEP,
        item("addRegion"),
        item("wrapInRegion", { disabled: !c.nodesSelected }),
      ],
    },
    {
      label: "Edit",
      items: [
        item("copy", nothing),
        item("paste", { disabled: !c.clipboardHasItems }),
        item("duplicate", nothing),
        SEP,
        item("autoLayoutDown", noNodes),
        item("autoLayoutAcross", noNodes),
        item("zoomToSelection", nothing),
        SEP,
        item("delete", nothing),
      ],
    },
    { label: "Share", items: share },
    {
      label: "Preferences",
      items: [item("graphSettings"), item("shortcuts"), SEP, item("about")],
    },
  ];
}
