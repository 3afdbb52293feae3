import { describe, expect, it, vi } from "vitest";
import type { CanvasBookmark } from "../bars/BookmarkBar";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import type { KeyboardState } from "./keyboardState";
import { decideKey, isTyping, type KeyFacts } from "./keyRules";
import { handleKey } from "./useKeyboard";

const FACTS: KeyFacts = {
  typing: false,
  readOnly: false,
  selectedNodeId: null,
  selectedRegionId: null,
  canvasCardCount: 0,
  pickCount: 0,
  clipboardHasItems: false,
};

/** "Ctrl+Shift+Z" and the like: modifiers, then the key value as the browser reports it. */
function press(spec: string) {
  const parts = spec.split("+");
  const key = parts.pop()!;
  return {
    key: key === "" ? "+" : key,
    ctrlKey: parts.includes("Ctrl"),
    metaKey: parts.includes("Meta"),
    shiftKey: parts.includes("Shift"),
    altKey: parts.includes("Alt"),
  };
}

describe("the key rules", () => {
  it.each<[string, Partial<KeyFacts>, string | null, boolean]>([
    // key, facts, action, default prevented
    ["Ctrl+Shift+Z", {}, "redo", true],
    ["Ctrl+Shift+z", {}, "redo", true],
    ["Meta+Shift+Z", {}, "redo", true],
    ["Ctrl+z", {}, "undo", true],
    ["Meta+z", { typing: true }, "undo", true],
    ["Ctrl+y", {}, "redo", true],
    ["Ctrl+Shift+S", {}, "saveAs", true],
    ["Ctrl+Shift+s", {}, "saveAs", true],
    ["Ctrl+s", {}, "save", true],
    ["Ctrl+n", {}, "newProject", true],
    ["Ctrl+w", {}, "closeTab", true],
    ["Ctrl+f", { typing: true }, "focusSearch", true],
    ["Ctrl+Shift+F", {}, "zoomToSelection", true],
    ["Ctrl+a", {}, "selectAll", true],
    ["Ctrl+a", { selectedRegionId: "r" }, "selectRegionNodes", true],
    ["Ctrl+a", { typing: true }, null, false],
    ["Escape", { typing: true }, "escape", false],
    ["n", {}, "createPicker", false],
    ["n", { typing: true }, null, false],
    ["r", {}, "cycleRouting", false],
    ["Alt+r", {}, null, false],
    ["/", {}, "quickFind", true],
    ["\\", {}, "focusMode", true],
    ["e", {}, "toggleExpand", true],
    ["w", { canvasCardCount: 1 }, null, false],
    ["w", { pickCount: 1, canvasCardCount: 1 }, null, false],
    ["w", { pickCount: 2 }, "autoWire", true],
    ["w", { canvasCardCount: 2 }, "autoWire", true],
    ["g", {}, null, false],
    ["g", { selectedNodeId: "a" }, "zoomToSelection", true],
    ["Tab", {}, null, false],
    ["Tab", { selectedNodeId: "a" }, "quickConnect", true],
    ["Shift+Tab", { selectedNodeId: "a" }, null, false],
    ["Delete", {}, "delete", false],
    ["Backspace", {}, "delete", false],
    ["Backspace", { typing: true }, null, false],
    ["Ctrl+b", {}, "bookmark", true],
    ["Ctrl+c", {}, "copy", true],
    ["Ctrl+v", {}, null, false],
    ["Ctrl+v", { clipboardHasItems: true }, "paste", true],
    ["Ctrl+d", {}, "duplicate", true],
    // Read-only: edits go to a field, are swallowed elsewhere.
    ["Delete", { readOnly: true, typing: true }, null, false],
    ["Delete", { readOnly: true }, null, true],
    ["Tab", { readOnly: true, selectedNodeId: "a" }, null, true],
    ["Ctrl+z", { readOnly: true }, null, false],
    ["Ctrl+d", { readOnly: true }, null, false],
    ["w", { readOnly: true, canvasCardCount: 2 }, null, false],
    ["Ctrl+c", { readOnly: true }, "copy", true],
    ["Ctrl+s", { readOnly: true }, "save", true],
  ])("%s with %o", (spec, facts, action, prevented) => {
    expect(decideKey(press(spec), { ...FACTS, ...facts })).toEqual({ action, preventDefault: prevented });
  });

  it("counts inputs of any type, text areas and drop-down lists as typing", () => {
    const el = (html: string) => {
      const box = document.createElement("div");
      box.innerHTML = html;
      return box.firstElementChild;
    };
    expect(
      ['<input type="email">', '<input type="checkbox">', "<textarea></textarea>", "<select></select>"].map((h) =>
        isTyping(el(h)),
      ),
    ).toEqual([true, true, true, true]);
    expect([isTyping(el("<button></button>")), isTyping(el("<div contenteditable></div>")), isTyping(null)]).toEqual([
      false,
      false,
      false,
    ]);
  });
});

function keyState(over: Partial<KeyboardState> = {}): KeyboardState {
  const noop = () => {};
  return {
    selectedNodeId: null,
    selectedEdgeId: null,
    selectedRegionId: null,
    canvasSelection: { nodeIds: [], edgeIds: [] },
    pickOrder: [],
    nodes: [],
    edges: [],
    regions: [],
    openCreatePicker: noop,
    handleDeleteMultiple: noop,
    handleDeleteRegion: noop,
    handlePaste: noop,
    clipboardHasItems: false,
    copy: noop,
    duplicate: noop,
    pinnedNodeIds: new Set(),
    pinnedExpandIds: new Set(),
    toggleExpand: noop,
    lockedRegionIds: new Set(),
    minimizedRegionIds: new Set(),
    triggerSave: noop,
    openSaveAs: noop,
    openNewTab: noop,
    closeActiveTab: noop,
    openProject: noop,
    undo: noop,
    redo: noop,
    cycleRoutingMode: noop,
    openQuickFind: noop,
    openQuickConnect: noop,
    autoWire: noop,
    escape: noop,
    focusSearch: noop,
    toggleFocusMode: noop,
    selectAll: noop,
    selectRegionNodes: noop,
    zoomToSelection: noop,
    bookmarks: [],
    saveBookmarks: noop,
    viewport: () => ({ x: 0, y: 0, zoom: 1 }),
    readOnly: false,
    ...over,
  };
}

const keyDown = (spec: string) => ({ ...press(spec), preventDefault: vi.fn() });

describe("the key handler", () => {
  it("Ctrl+B twice with three bookmarks adds View 4, then View 5, at the current view", () => {
    const view = (i: number): CanvasBookmark => ({ id: `b${i}`, name: `View ${i}`, x: 0, y: 0, zoom: 1 });
    const state = keyState({ bookmarks: [view(1), view(2), view(3)], viewport: () => ({ x: 5, y: -7, zoom: 1.5 }) });
    state.saveBookmarks = (list) => (state.bookmarks = list);
    handleKey(keyDown("Ctrl+b"), state, null);
    handleKey(keyDown("Ctrl+b"), state, null);
    expect(state.bookmarks.slice(3).map(({ name, x, y, zoom }) => ({ name, x, y, zoom }))).toEqual([
      { name: "View 4", x: 5, y: -7, zoom: 1.5 },
      { name: "View 5", x: 5, y: -7, zoom: 1.5 },
    ]);
    expect(new Set(state.bookmarks.map((b) => b.id)).size).toBe(5);
  });

  it("Delete removes nodes, edges and regions as one step", () => {
    const handleDeleteMultiple = vi.fn();
    const handleDeleteRegion = vi.fn();
    const state = keyState({
      nodes: [makeNode("a"), makeNode("b")],
      edges: [makeEdge("e", "a", "b")],
      regions: [makeRegion("r1"), makeRegion("r2")],
      canvasSelection: { nodeIds: ["a", "r1", "r2"], edgeIds: ["e"] },
      handleDeleteMultiple,
      handleDeleteRegion,
    });
    const e = keyDown("Delete");
    handleKey(e, state, null);
    expect(handleDeleteMultiple.mock.calls).toEqual([[["a"], ["e"], ["r1", "r2"]]]);
    expect(handleDeleteRegion).not.toHaveBeenCalled();
    expect(e.preventDefault).not.toHaveBeenCalled();
  });

  it("Delete of a single selected region deletes the region only; in a field it deletes nothing", () => {
    const handleDeleteMultiple = vi.fn();
    const handleDeleteRegion = vi.fn();
    const state = keyState({
      regions: [makeRegion("r")],
      selectedRegionId: "r",
      handleDeleteMultiple,
      handleDeleteRegion,
    });
    handleKey(keyDown("Delete"), state, document.createElement("input"));
    expect(handleDeleteRegion).not.toHaveBeenCalled();
    handleKey(keyDown("Delete"), state, null);
    expect(handleDeleteMultiple).not.toHaveBeenCalled();
    expect(handleDeleteRegion.mock.calls).toEqual([["r"]]);
  });

  it("Tab opens quick connect for the selected node; Ctrl+W goes to the one close of the active tab", () => {
    const openQuickConnect = vi.fn();
    const closeActiveTab = vi.fn();
    const state = keyState({ selectedNodeId: "a", openQuickConnect, closeActiveTab });
    const tab = keyDown("Tab");
    handleKey(tab, state, null);
    handleKey(keyDown("Ctrl+w"), state, null);
    expect(openQuickConnect.mock.calls).toEqual([["a"]]);
    expect(tab.preventDefault).toHaveBeenCalled();
    expect(closeActiveTab).toHaveBeenCalledTimes(1);
  });
});
