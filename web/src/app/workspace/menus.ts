// The workspace's menus as data. An action the workspace cannot run yet is left
// out, and the menu bar shows its item disabled.

import type { Menu, MenuItem } from "../../bars/MenuBar";

type Action = (() => void) | undefined;

export interface MenuContext {
  tabCount: number;
  savePath: string | null;
  nodeCount: number;
  anythingSelected: boolean;
  /** The canvas selection has nodes, or a node is selected. */
  nodesSelected: boolean;
  clipboardHasItems: boolean;
  session: { role: "host" | "guest" } | null;
  actions: {
    newProject: Action;
    closeTab: Action;
    save: Action;
    saveAs: Action;
    openProject: Action;
    exportPng: Action;
    exportCsv: Action;
    copyMermaid: Action;
    copyDot: Action;
    addNode: Action;
    addItem: ((kind: "note" | "image" | "video" | "audio" | "file") => void) | undefined;
    addRegion: Action;
    wrapInRegion: Action;
    copy: Action;
    paste: Action;
    duplicate: Action;
    autoLayout: ((direction: "TB" | "LR") => void) | undefined;
    zoomToSelection: Action;
    deleteSelected: Action;
    hostSession: Action;
    joinSession: Action;
    endSession: Action;
    graphSettings: Action;
    shortcuts: Action;
    about: Action;
  };
}

const SEP: MenuItem = { sep: true };

export function buildMenus(c: MenuContext): Menu[] {
  const a = c.actions;
  const noNodes = c.nodeCount === 0;
  const nothing = !c.anythingSelected;
  const add = (kind: "note" | "image" | "video" | "audio" | "file") =>
    a.addItem ? () => a.addItem?.(kind) : undefined;
  const layout = (direction: "TB" | "LR") => (a.autoLayout ? () => a.autoLayout?.(direction) : undefined);
  const share: MenuItem[] = c.session
    ? [{ label: c.session.role === "host" ? "Stop Hosting" : "Leave Session", action: a.endSession }]
    : [
        { label: "Host Session…", action: a.hostSession },
        { label: "Join Session…", action: a.joinSession },
      ];
  return [
    {
      label: "File",
      items: [
        { label: "New Project", shortcut: "Ctrl+N", action: a.newProject },
        { label: "Close Tab", shortcut: "Ctrl+W", action: a.closeTab, disabled: c.tabCount <= 1 },
        SEP,
        { label: c.savePath ? "Save" : "Save…", shortcut: "Ctrl+S", action: a.save },
        { label: "Save As…", shortcut: "Ctrl+Shift+S", action: a.saveAs },
        { label: "Open Project…", shortcut: "Ctrl+O", action: a.openProject },
        SEP,
        { label: "Export as PNG…", action: a.exportPng },
        { label: "Export as CSV…", action: a.exportCsv, disabled: noNodes },
        { label: "Copy as Mermaid", action: a.copyMermaid, disabled: noNodes },
        { label: "Copy as DOT (Graphviz)", action: a.copyDot, disabled: noNodes },
      ],
    },
    {
      label: "Graph Objects",
      items: [
        { label: "Add Node", shortcut: "N", action: a.addNode },
        SEP,
        { label: "Add Note", action: add("note") },
        { label: "Add Image", action: add("image") },
        { label: "Add Video", action: add("video") },
        { label: "Add Audio", action: add("audio") },
        { label: "Add File", action: add("file") },
        SEP,
        { label: "Add Region", action: a.addRegion },
        { label: "Wrap Selection in Region", action: a.wrapInRegion, disabled: !c.nodesSelected },
      ],
    },
    {
      label: "Edit",
      items: [
        { label: "Copy", shortcut: "Ctrl+C", action: a.copy, disabled: nothing },
        { label: "Paste", shortcut: "Ctrl+V", action: a.paste, disabled: !c.clipboardHasItems },
        { label: "Duplicate", shortcut: "Ctrl+D", action: a.duplicate, disabled: nothing },
        SEP,
        { label: "Auto Layout ↕", action: layout("TB"), disabled: noNodes },
        { label: "Auto Layout ↔", action: layout("LR"), disabled: noNodes },
        { label: "Zoom to Selection", shortcut: "Ctrl+Shift+F", action: a.zoomToSelection, disabled: nothing },
        SEP,
        { label: "Delete Selected", shortcut: "Del", action: a.deleteSelected, disabled: nothing },
      ],
    },
    { label: "Share", items: share },
    {
      label: "Preferences",
      items: [
        { label: "Graph Settings…", action: a.graphSettings },
        { label: "Keyboard Shortcuts…", action: a.shortcuts },
        SEP,
        { label: "About Tessarin", action: a.about },
      ],
    },
  ];
}
