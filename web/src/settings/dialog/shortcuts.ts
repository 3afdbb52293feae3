// The keyboard shortcuts listed in the settings dialog, by group in the order shown.
// Text only: the rows are the action table's, the keys are handled by the workspace's
// keyboard handler.

import { SHORTCUTS, type Shortcut } from "../../intents/actionTable";

export type { Shortcut };

/** The shortcuts grouped, groups in their first-seen order. */
export function shortcutGroups(list: readonly Shortcut[] = SHORTCUTS): { group: string; rows: Shortcut[] }[] {
  const groups: { group: string; rows: Shortcut[] }[] = [];
  for (const s of list) {
    const last = groups[groups.length - 1];
    if (last && last.group === s.group) last.rows.push(s);
    else groups.push({ group: s.group, rows: [s] });
  }
  return groups;
}
