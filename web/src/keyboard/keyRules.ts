// The workspace's keys as one ordered list of rules: which action a key press asks
// for, and whether the browser's own action for the key is kept.

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** What the rules need to know of the workspace at the moment of the press. */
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

export type KeyAction =
  | "escape"
  | "focusSearch"
  | "newProject"
  | "closeTab"
  | "saveAs"
  | "save"
  | "openProject"
  | "undo"
  | "redo"
  | "selectRegionNodes"
  | "selectAll"
  | "zoomToSelection"
  | "bookmark"
  | "focusMode"
  | "createPicker"
  | "cycleRouting"
  | "quickFind"
  | "autoWire"
  | "toggleExpand"
  | "quickConnect"
  | "delete"
  | "copy"
  | "paste"
  | "duplicate";

export interface KeyDecision {
  action: KeyAction | null;
  preventDefault: boolean;
}

/** Actions that leave the key's browser action in place. */
const KEEPS_DEFAULT: ReadonlySet<KeyAction> = new Set(["escape", "createPicker", "cycleRouting", "delete"]);

const READ_ONLY_CTRL = new Set(["z", "y", "Z", "b", "v", "d"]);
const READ_ONLY_PLAIN = new Set(["n", "r", "w"]);

const PASS: KeyDecision = { action: null, preventDefault: false };

/** The element that has the focus takes typed keys. */
export function isTyping(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

function editKeyInReadOnly(k: KeyPress, ctrl: boolean): boolean {
  const plain = !ctrl && !k.altKey;
  return (
    (ctrl && READ_ONLY_CTRL.has(k.key)) ||
    (plain && READ_ONLY_PLAIN.has(k.key)) ||
    k.key === "Delete" ||
    k.key === "Backspace" ||
    (k.key === "Tab" && !ctrl && !k.shiftKey)
  );
}

/** The keys that act only while nothing takes typed text. */
function outsideFields(k: KeyPress, ctrl: boolean, f: KeyFacts): KeyAction | null {
  const plain = !ctrl && !k.altKey;
  if (ctrl) {
    if (k.key === "b") return "bookmark";
    if (k.key === "c") return "copy";
    if (k.key === "v") return f.clipboardHasItems ? "paste" : null;
    if (k.key === "d") return "duplicate";
  }
  if (k.key === "\\") return "focusMode";
  if (plain) {
    switch (k.key) {
      case "n":
        return "createPicker";
      case "r":
        return "cycleRouting";
      case "/":
        return "quickFind";
      case "w":
        return f.pickCount >= 2 || f.canvasCardCount >= 2 ? "autoWire" : null;
      case "e":
        return "toggleExpand";
      case "g":
        return f.selectedNodeId !== null || f.canvasCardCount > 0 ? "zoomToSelection" : null;
    }
  }
  if (k.key === "Tab" && !ctrl && !k.shiftKey) return f.selectedNodeId !== null ? "quickConnect" : null;
  if (k.key === "Delete" || k.key === "Backspace") return "delete";
  return null;
}

function actionOf(k: KeyPress, ctrl: boolean, f: KeyFacts): KeyAction | null {
  if (k.key === "Escape") return "escape";
  if (ctrl) {
    const shiftS = k.shiftKey && (k.key === "S" || k.key === "s");
    const shiftZ = k.shiftKey && (k.key === "Z" || k.key === "z");
    if (k.key === "f") return "focusSearch";
    if (k.key === "n") return "newProject";
    if (k.key === "w") return "closeTab";
    if (shiftS) return "saveAs";
    if (k.key === "s") return "save";
    if (k.key === "o") return "openProject";
    if (k.key === "z" && !k.shiftKey) return "undo";
    if (k.key === "y" || shiftZ) return "redo";
    if (k.key === "a") {
      if (f.typing) return null;
      return f.selectedRegionId !== null ? "selectRegionNodes" : "selectAll";
    }
    if (k.key === "F" && k.shiftKey) return "zoomToSelection";
  }
  return f.typing ? null : outsideFields(k, ctrl, f);
}

/** The first rule that applies to the key, in the workspace's order. */
export function decideKey(k: KeyPress, f: KeyFacts): KeyDecision {
  const ctrl = k.ctrlKey || k.metaKey;
  if (f.readOnly && editKeyInReadOnly(k, ctrl)) {
    // A field takes the key; elsewhere the edit is swallowed.
    const swallowed = !f.typing && (k.key === "Delete" || k.key === "Backspace" || k.key === "Tab");
    return { action: null, preventDefault: swallowed };
  }
  const action = actionOf(k, ctrl, f);
  if (action === null) return PASS;
  return { action, preventDefault: !KEEPS_DEFAULT.has(action) };
}
