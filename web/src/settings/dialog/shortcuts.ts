// The keyboard shortcuts listed in the settings dialog, by group in the order shown.
// Text only: the keys themselves are handled by the workspace's keyboard handler.

export interface Shortcut {
  group: string;
  keys: string[];
  description: string;
}

export const SHORTCUTS: Shortcut[] = [
  { group: "File", keys: ["Ctrl", "N"], description: "New project" },
  { group: "File", keys: ["Ctrl", "W"], description: "Close current tab" },
  { group: "File", keys: ["Ctrl", "O"], description: "Open project" },
  { group: "File", keys: ["Ctrl", "S"], description: "Save (overwrites the linked file)" },
  { group: "File", keys: ["Ctrl", "Shift", "S"], description: "Save As…" },
  { group: "Edit", keys: ["Ctrl", "Z"], description: "Undo" },
  { group: "Edit", keys: ["Ctrl", "Y"], description: "Redo" },
  { group: "Edit", keys: ["Ctrl", "C"], description: "Copy selection" },
  { group: "Edit", keys: ["Ctrl", "V"], description: "Paste" },
  { group: "Edit", keys: ["Ctrl", "D"], description: "Duplicate selection" },
  { group: "Edit", keys: ["Ctrl", "A"], description: "Select all (or a selected region’s members)" },
  { group: "Edit", keys: ["Del"], description: "Delete selection" },
  {
    group: "Create & connect",
    keys: ["N"],
    description: "Add a graph object (picker: Node / Note / Image / Video / Audio)",
  },
  { group: "Create & connect", keys: ["Tab"], description: "Quick-connect a new node from the selected one" },
  { group: "Create & connect", keys: ["W"], description: "Auto-wire selected nodes in order" },
  { group: "Create & connect", keys: ["R"], description: "Cycle edge routing (bezier → waypoints → orthogonal)" },
  {
    group: "View & navigation",
    keys: ["E"],
    description: "Expand / collapse all nodes (or only the selected nodes)",
  },
  { group: "View & navigation", keys: ["Ctrl", "F"], description: "Focus the sidebar search" },
  { group: "View & navigation", keys: ["/"], description: "Quick-find nodes" },
  { group: "View & navigation", keys: ["G"], description: "Zoom to selection (fit all if nothing selected)" },
  { group: "View & navigation", keys: ["Ctrl", "Shift", "F"], description: "Zoom to selection" },
  { group: "View & navigation", keys: ["Ctrl", "B"], description: "Bookmark the current view" },
  { group: "View & navigation", keys: ["\\"], description: "Toggle focus mode (hide side panels)" },
  { group: "General", keys: ["Esc"], description: "Close the open panel / dialog, or deselect all" },
];

/** The shortcuts grouped, groups in their first-seen order. */
export function shortcutGroups(list: Shortcut[] = SHORTCUTS): { group: string; rows: Shortcut[] }[] {
  const groups: { group: string; rows: Shortcut[] }[] = [];
  for (const s of list) {
    const last = groups[groups.length - 1];
    if (last && last.group === s.group) last.rows.push(s);
    else groups.push({ group: s.group, rows: [s] });
  }
  return groups;
}
