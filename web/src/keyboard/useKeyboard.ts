// The workspace's one key-down listener on the whole document: the rules decide,
// the workspace's state holder acts.

import { useEffect, type RefObject } from "react";
import { selectionCardIds, selectionEdgeIds, splitSelectionIds } from "../clipboard/payload";
import type { KeyboardState } from "./keyboardState";
import { decideKey, isTyping, type KeyAction, type KeyPress } from "./keyRules";

/** Deletes the selection: nodes and edges as one step, then each region on its own. */
function deleteSelection(s: KeyboardState): void {
  const selection = { ...s, canvas: s.canvasSelection };
  const split = splitSelectionIds(s, selectionCardIds(selection));
  const edgeIds = [...split.edgeIds, ...selectionEdgeIds(selection)];
  if (split.nodeIds.length > 0 || edgeIds.length > 0) s.handleDeleteMultiple?.(split.nodeIds, edgeIds);
  for (const id of split.regionIds) s.handleDeleteRegion?.(id);
}

function addBookmark(s: KeyboardState): void {
  const { x, y, zoom } = s.viewport();
  s.saveBookmarks([...s.bookmarks, { id: crypto.randomUUID(), name: `View ${s.bookmarks.length + 1}`, x, y, zoom }]);
}

export function runKeyAction(action: KeyAction, s: KeyboardState): void {
  const run: Record<KeyAction, () => void> = {
    escape: s.escape,
    focusSearch: s.focusSearch,
    newProject: s.openNewTab,
    closeTab: s.closeActiveTab,
    saveAs: () => s.openSaveAs?.(),
    save: () => s.triggerSave?.(),
    openProject: () => s.openProject?.(),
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
    autoWire: () => s.autoWire?.(),
    toggleExpand: s.toggleExpand,
    quickConnect: () => s.selectedNodeId && s.openQuickConnect(s.selectedNodeId),
    delete: () => deleteSelection(s),
    copy: s.copy,
    paste: () => s.handlePaste?.(),
    duplicate: () => s.duplicate?.(),
  };
  run[action]();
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
  if (decision.action) runKeyAction(decision.action, s);
}

/** Installs the listener for the life of the workspace view. */
export function useKeyboard(state: RefObject<KeyboardState>): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => handleKey(e, state.current, document.activeElement);
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [state]);
}
