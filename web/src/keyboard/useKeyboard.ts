// The workspace's one key-down listener on the whole document: the action table
// decides, the workspace's state holder acts.

import { useEffect, type RefObject } from "react";
import { deleteSelectedTargets } from "../clipboard/payload";
import type { KeyboardState } from "./keyboardState";
import { allowed } from "../intents/actionTable";
import { decideKey, isTyping, type KeyAction, type KeyPress } from "./keyRules";

/** Deletes the selection as one step: a lone region by its own action, anything more together. */
function deleteSelection(s: KeyboardState): void {
  const t = deleteSelectedTargets({ ...s, canvas: s.canvasSelection }, s.regions);
  const items = t.nodeIds.length + t.edgeIds.length;
  if (items === 0 && t.regionIds.length === 1) s.handleDeleteRegion(t.regionIds[0]);
  else if (items + t.regionIds.length > 0) s.handleDeleteMultiple(t.nodeIds, t.edgeIds, t.regionIds);
}

function addBookmark(s: KeyboardState): void {
  const { x, y, zoom } = s.viewport();
  s.saveBookmarks([...s.bookmarks, { id: crypto.randomUUID(), name: `View ${s.bookmarks.length + 1}`, x, y, zoom }]);
}

/** What each key action does with the workspace's state. */
export function keyRuns(s: KeyboardState): Record<KeyAction, () => void> {
  return {
    escape: s.escape,
    focusSearch: s.focusSearch,
    newProject: s.openNewTab,
    closeTab: s.closeActiveTab,
    saveAs: s.openSaveAs,
    save: s.triggerSave,
    openProject: s.openProject,
    undo: s.undo,
    redo: s.redo,
    selectRegionNodes: s.selectRegionNodes,
    selectAll: s.selectAll,
    zoomToSelection: s.zoomToSelection,
    bookmark: () => addBookmark(s),
    focusMode: s.toggleFocusMode,
    createPicker: s.openCreatePicker,
    cycleRouting: s.cycleRoutingMode,
    quickFind: s.openQuickFind,
    autoWire: s.autoWire,
    toggleExpand: s.toggleExpand,
    quickConnect: () => s.selectedNodeId && s.openQuickConnect(s.selectedNodeId),
    delete: () => deleteSelection(s),
    copy: s.copy,
    paste: s.handlePaste,
    duplicate: s.duplicate,
  };
}

/** One key press against the state: the browser's action is prevented where the rules say. */
export function handleKey(
  e: KeyPress & { preventDefault: () => void },
  s: KeyboardState,
  focused: Element | null,
): void {
  const decision = decideKey(e, {
    typing: isTyping(focused),
    readOnly: s.readOnly,
    selectedNodeId: s.selectedNodeId,
    selectedRegionId: s.selectedRegionId,
    canvasCardCount: s.canvasSelection.nodeIds.length,
    pickCount: s.pickOrder.length,
    clipboardHasItems: s.clipboardHasItems,
  });
  if (decision.preventDefault) e.preventDefault();
  const action = decision.action;
  if (action && allowed(action, { readOnly: s.readOnly, guest: s.guest === true })) keyRuns(s)[action]();
}

/** Installs the listener for the life of the workspace view. */
export function useKeyboard(state: RefObject<KeyboardState>): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => handleKey(e, state.current, document.activeElement);
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [state]);
}
