// The workspace's actions as data: each one's label in the menus, the shortcut text
// they show, the keys that ask for it, its rows in the shortcut list, and whether a
// read-only session (or a guest) may run it. What each action does is given by the
// workspace as a table of the same ids; the gating below is the one place that
// decides what a read-only or guest workspace may run.

/** One key press as the browser reports it. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** What the keys need to know of the workspace at the moment of the press. */
export interface KeyFacts {
  /** The focus is in an input of any type, a text area or a drop-down list. */
  typing: boolean;
  readOnly: boolean;
  selectedNodeId: string | null;
  selectedRegionId: string | null;
  /** Cards and regions of the canvas selection. */
  canvasCardCount: number;
  /** Ids of the click multi-selection. */
  pickCount: number;
  /** The in-app clipboard holds nodes or regions. */
  clipboardHasItems: boolean;
}

/** A key that asks for an action. Ctrl stands for Ctrl or Meta; a modifier left out may be either way. */
export interface KeyBinding {
  keys: readonly string[];
  ctrl?: boolean;
  shift?: boolean;
  /** False: only while Alt is up. */
  alt?: false;
  /** The key acts while the focus is in a field too. */
  inFields?: true;
  /** The key asks for the action only while this holds. */
  when?: (f: KeyFacts) => boolean;
}

/** One row of the shortcut list: its group, its key caps and what it does. */
export interface Shortcut {
  group: string;
  keys: string[];
  description: string;
}

export interface ActionSpec {
  /** The label of its menu entry. */
  label?: string;
  /** The shortcut text its menu entry shows. */
  shortcut?: string;
  keys?: readonly KeyBinding[];
  /** The browser's own action for the key stays. */
  keepsDefault?: true;
  /** In a read-only session the key is held back from the page outside fields. */
  heldInReadOnly?: true;
  /** A read-only session may run it. */
  readOnly: boolean;
  /** A guest workspace may run it (the local tab's project actions are not the guest's). */
  guest?: false;
  /** Its rows in the shortcut list. */
  listed?: readonly Shortcut[];
}

const plain = { ctrl: false, alt: false } as const;
const FILE = "File";
const EDIT = "Edit";
const CREATE = "Create & connect";
const VIEW = "View & navigation";

export const ACTIONS = {
  escape: {
    keys: [{ keys: ["Escape"], inFields: true }],
    keepsDefault: true,
    readOnly: true,
    listed: [{ group: "General", keys: ["Esc"], description: "Close the open panel / dialog, or deselect all" }],
  },
  focusSearch: {
    keys: [{ keys: ["f"], ctrl: true, inFields: true }],
    readOnly: true,
    listed: [{ group: VIEW, keys: ["Ctrl", "F"], description: "Focus the sidebar search" }],
  },
  newProject: {
    label: "New Project",
    shortcut: "Ctrl+N",
    keys: [{ keys: ["n"], ctrl: true, inFields: true }],
    readOnly: true,
    listed: [{ group: FILE, keys: ["Ctrl", "N"], description: "New project" }],
  },
  closeTab: {
    label: "Close Tab",
    shortcut: "Ctrl+W",
    keys: [{ keys: ["w"], ctrl: true, inFields: true }],
    readOnly: true,
    listed: [{ group: FILE, keys: ["Ctrl", "W"], description: "Close current tab" }],
  },
  save: {
    label: "Save",
    shortcut: "Ctrl+S",
    keys: [{ keys: ["s"], ctrl: true, shift: false, inFields: true }],
    readOnly: true,
    guest: false,
    listed: [{ group: FILE, keys: ["Ctrl", "S"], description: "Save (overwrites the linked file)" }],
  },
  saveAs: {
    label: "Save As…",
    shortcut: "Ctrl+Shift+S",
    keys: [{ keys: ["S", "s"], ctrl: true, shift: true, inFields: true }],
    readOnly: true,
    guest: false,
    listed: [{ group: FILE, keys: ["Ctrl", "Shift", "S"], description: "Save As…" }],
  },
  openProject: {
    label: "Open Project…",
    shortcut: "Ctrl+O",
    keys: [{ keys: ["o"], ctrl: true, inFields: true }],
    readOnly: true,
    listed: [{ group: FILE, keys: ["Ctrl", "O"], description: "Open project" }],
  },
  exportPng: { label: "Export as PNG…", readOnly: true },
  exportCsv: { label: "Export as CSV…", readOnly: true },
  copyMermaid: { label: "Copy as Mermaid", readOnly: true },
  copyDot: { label: "Copy as DOT (Graphviz)", readOnly: true },
  undo: {
    keys: [{ keys: ["z"], ctrl: true, shift: false, inFields: true }],
    readOnly: false,
    listed: [{ group: EDIT, keys: ["Ctrl", "Z"], description: "Undo" }],
  },
  redo: {
    keys: [
      { keys: ["y"], ctrl: true, inFields: true },
      { keys: ["Z", "z"], ctrl: true, shift: true, inFields: true },
    ],
    readOnly: false,
    listed: [{ group: EDIT, keys: ["Ctrl", "Y"], description: "Redo" }],
  },
  selectRegionNodes: {
    keys: [{ keys: ["a"], ctrl: true, when: (f) => f.selectedRegionId !== null }],
    readOnly: true,
  },
  selectAll: {
    keys: [{ keys: ["a"], ctrl: true, when: (f) => f.selectedRegionId === null }],
    readOnly: true,
    listed: [{ group: EDIT, keys: ["Ctrl", "A"], description: "Select all (or a selected region’s members)" }],
  },
  zoomToSelection: {
    label: "Zoom to Selection",
    shortcut: "Ctrl+Shift+F",
    keys: [
      { keys: ["F"], ctrl: true, shift: true, inFields: true },
      { keys: ["g"], ...plain, when: (f) => f.selectedNodeId !== null || f.canvasCardCount > 0 },
    ],
    readOnly: true,
    listed: [
      { group: VIEW, keys: ["G"], description: "Zoom to selection (fit all if nothing selected)" },
      { group: VIEW, keys: ["Ctrl", "Shift", "F"], description: "Zoom to selection" },
    ],
  },
  bookmark: {
    keys: [{ keys: ["b"], ctrl: true }],
    readOnly: false,
    listed: [{ group: VIEW, keys: ["Ctrl", "B"], description: "Bookmark the current view" }],
  },
  copy: {
    label: "Copy",
    shortcut: "Ctrl+C",
    keys: [{ keys: ["c"], ctrl: true }],
    readOnly: true,
    listed: [{ group: EDIT, keys: ["Ctrl", "C"], description: "Copy selection" }],
  },
  paste: {
    label: "Paste",
    shortcut: "Ctrl+V",
    keys: [{ keys: ["v"], ctrl: true, when: (f) => f.clipboardHasItems }],
    readOnly: false,
    listed: [{ group: EDIT, keys: ["Ctrl", "V"], description: "Paste" }],
  },
  duplicate: {
    label: "Duplicate",
    shortcut: "Ctrl+D",
    keys: [{ keys: ["d"], ctrl: true }],
    readOnly: false,
    listed: [{ group: EDIT, keys: ["Ctrl", "D"], description: "Duplicate selection" }],
  },
  focusMode: {
    keys: [{ keys: ["\\"] }],
    readOnly: true,
    listed: [{ group: VIEW, keys: ["\\"], description: "Toggle focus mode (hide side panels)" }],
  },
  createPicker: {
    keys: [{ keys: ["n"], ...plain }],
    keepsDefault: true,
    readOnly: false,
    listed: [
      { group: CREATE, keys: ["N"], description: "Add a graph object (picker: Node / Note / Image / Video / Audio)" },
    ],
  },
  cycleRouting: {
    keys: [{ keys: ["r"], ...plain }],
    keepsDefault: true,
    readOnly: false,
    listed: [{ group: CREATE, keys: ["R"], description: "Cycle edge routing (bezier → waypoints → orthogonal)" }],
  },
  quickFind: {
    keys: [{ keys: ["/"], ...plain }],
    readOnly: true,
    listed: [{ group: VIEW, keys: ["/"], description: "Quick-find nodes" }],
  },
  autoWire: {
    keys: [{ keys: ["w"], ...plain, when: (f) => f.pickCount >= 2 || f.canvasCardCount >= 2 }],
    readOnly: false,
    listed: [{ group: CREATE, keys: ["W"], description: "Auto-wire selected nodes in order" }],
  },
  toggleExpand: {
    keys: [{ keys: ["e"], ...plain }],
    readOnly: true,
    listed: [{ group: VIEW, keys: ["E"], description: "Expand / collapse all nodes (or only the selected nodes)" }],
  },
  quickConnect: {
    keys: [{ keys: ["Tab"], ctrl: false, shift: false, when: (f) => f.selectedNodeId !== null }],
    heldInReadOnly: true,
    readOnly: false,
    listed: [{ group: CREATE, keys: ["Tab"], description: "Quick-connect a new node from the selected one" }],
  },
  delete: {
    label: "Delete Selected",
    shortcut: "Del",
    keys: [{ keys: ["Delete", "Backspace"] }],
    keepsDefault: true,
    heldInReadOnly: true,
    readOnly: false,
    listed: [{ group: EDIT, keys: ["Del"], description: "Delete selection" }],
  },
  addNode: { label: "Add Node", shortcut: "N", readOnly: false },
  addNote: { label: "Add Note", readOnly: false },
  addImage: { label: "Add Image", readOnly: false },
  addVideo: { label: "Add Video", readOnly: false },
  addAudio: { label: "Add Audio", readOnly: false },
  addFile: { label: "Add File", readOnly: false },
  // The region panel opens in a read-only session too, with its controls inert.
  addRegion: { label: "Add Region", readOnly: true },
  wrapInRegion: { label: "Wrap Selection in Region", readOnly: false },
  // Auto layout does not ask; the host refuses what a read-only guest may not write.
  autoLayoutDown: { label: "Auto Layout ↕", readOnly: true },
  autoLayoutAcross: { label: "Auto Layout ↔", readOnly: true },
  hostSession: { label: "Host Session…", readOnly: true },
  joinSession: { label: "Join Session…", readOnly: true },
  endSession: { label: "Leave Session", readOnly: true },
  graphSettings: { label: "Graph Settings…", readOnly: true },
  shortcuts: { label: "Keyboard Shortcuts…", readOnly: true },
  about: { label: "About Tessarin", readOnly: true },
  // The canvas's context menus.
  duplicateCards: { label: "Duplicate", readOnly: false },
  deleteCards: { label: "Delete", readOnly: false },
  duplicateRegion: { label: "Duplicate Region", readOnly: false },
  deleteRegion: { label: "Delete Region", readOnly: false },
  createAt: { label: "Add node here…", readOnly: false },
  createRegionAt: { label: "Add node region here", readOnly: false },
} satisfies Record<string, ActionSpec>;

export type ActionId = keyof typeof ACTIONS;

/** The actions a key can ask for. */
export type KeyAction = {
  [Id in ActionId]: (typeof ACTIONS)[Id] extends { keys: readonly KeyBinding[] } ? Id : never;
}[ActionId];

/** The entries of the canvas's context menus, which act on the clicked item and are given by the canvas. */
export type ContextAction =
  "duplicateCards" | "deleteCards" | "duplicateRegion" | "deleteRegion" | "createAt" | "createRegionAt";

/** What each of the workspace's actions does, given by the workspace. */
export type ActionRuns = Record<Exclude<ActionId, ContextAction>, () => void>;

export interface Gate {
  readOnly: boolean;
  guest: boolean;
}

const spec = (id: ActionId): ActionSpec => ACTIONS[id];

/** Whether the workspace may run the action. */
export function allowed(id: ActionId, gate: Gate): boolean {
  const s = spec(id);
  return (s.readOnly || !gate.readOnly) && (s.guest !== false || !gate.guest);
}

/** The run when the workspace may run the action, else none. */
export function gated<T>(id: ActionId, gate: Gate, run: T): T | undefined {
  return allowed(id, gate) ? run : undefined;
}

/** The runs the workspace may use; the others are left out. */
export function gateRuns(runs: Partial<ActionRuns>, gate: Gate): Partial<ActionRuns> {
  const out: Partial<ActionRuns> = {};
  for (const id of Object.keys(runs) as (keyof ActionRuns)[]) if (allowed(id, gate)) out[id] = runs[id];
  return out;
}

export function labelOf(id: ActionId): string {
  return spec(id).label ?? id;
}

/** The order of the shortcut list. */
const LISTED: readonly ActionId[] = [
  "newProject",
  "closeTab",
  "openProject",
  "save",
  "saveAs",
  "undo",
  "redo",
  "copy",
  "paste",
  "duplicate",
  "selectAll",
  "delete",
  "createPicker",
  "quickConnect",
  "autoWire",
  "cycleRouting",
  "toggleExpand",
  "focusSearch",
  "quickFind",
  "zoomToSelection",
  "bookmark",
  "focusMode",
  "escape",
];

export const SHORTCUTS: readonly Shortcut[] = LISTED.flatMap((id) => spec(id).listed ?? []);

function matches(b: KeyBinding, k: KeyPress, ctrl: boolean): boolean {
  return (
    b.keys.includes(k.key) &&
    (b.ctrl === undefined || b.ctrl === ctrl) &&
    (b.shift === undefined || b.shift === k.shiftKey) &&
    (b.alt === undefined || !k.altKey)
  );
}

export interface KeyDecision {
  action: KeyAction | null;
  preventDefault: boolean;
}

const KEYED = (Object.keys(ACTIONS) as ActionId[]).filter((id) => spec(id).keys) as KeyAction[];

/**
 * The action a key asks for and whether the browser's own action for it is prevented. An action the
 * session may not run takes its key away from the page and runs nothing; a field still gets the key.
 */
export function decideKey(k: KeyPress, f: KeyFacts): KeyDecision {
  const ctrl = k.ctrlKey || k.metaKey;
  for (const id of KEYED) {
    const s = spec(id);
    for (const b of s.keys ?? []) {
      if (!matches(b, k, ctrl)) continue;
      if (!allowed(id, { readOnly: f.readOnly, guest: false }))
        return { action: null, preventDefault: !f.typing && s.heldInReadOnly === true };
      if ((f.typing && !b.inFields) || (b.when && !b.when(f))) continue;
      return { action: id, preventDefault: s.keepsDefault !== true };
    }
  }
  return { action: null, preventDefault: false };
}
