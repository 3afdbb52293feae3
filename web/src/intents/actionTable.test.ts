import { describe, expect, it } from "vitest";
import { buildMenus } from "../app/workspace/menus";
import type { MenuEntry } from "../bars/MenuBar";
import { cardMenu, regionMenu } from "../contextmenu/menuEntries";
import {
  ACTIONS,
  SHORTCUTS,
  allowed,
  decideKey,
  gateRuns,
  type ActionId,
  type ActionRuns,
  type KeyBinding,
  type KeyFacts,
} from "./actionTable";

// Every action of the table: may a read-only session run it, may a guest?
const GATING: [ActionId, boolean, boolean][] = [
  ["escape", true, true],
  ["focusSearch", true, true],
  ["newProject", true, true],
  ["closeTab", true, true],
  ["save", true, false],
  ["saveAs", true, false],
  ["openProject", true, true],
  ["exportPng", true, true],
  ["exportCsv", true, true],
  ["copyMermaid", true, true],
  ["copyDot", true, true],
  ["undo", false, true],
  ["redo", false, true],
  ["selectRegionNodes", true, true],
  ["selectAll", true, true],
  ["zoomToSelection", true, true],
  ["bookmark", false, true],
  ["copy", true, true],
  ["paste", false, true],
  ["duplicate", false, true],
  ["focusMode", true, true],
  ["createPicker", false, true],
  ["cycleRouting", false, true],
  ["quickFind", true, true],
  ["autoWire", false, true],
  ["toggleExpand", true, true],
  ["quickConnect", false, true],
  ["delete", false, true],
  ["addNode", false, true],
  ["addNote", false, true],
  ["addImage", false, true],
  ["addVideo", false, true],
  ["addAudio", false, true],
  ["addFile", false, true],
  ["addRegion", true, true],
  ["wrapInRegion", false, true],
  ["autoLayoutDown", true, true],
  ["autoLayoutAcross", true, true],
  ["hostSession", true, true],
  ["joinSession", true, true],
  ["endSession", true, true],
  ["graphSettings", true, true],
  ["shortcuts", true, true],
  ["about", true, true],
  ["duplicateCards", false, true],
  ["deleteCards", false, true],
  ["duplicateRegion", false, true],
  ["deleteRegion", false, true],
  ["createAt", false, true],
  ["createRegionAt", false, true],
];

const FACTS: KeyFacts = {
  typing: false,
  readOnly: false,
  selectedNodeId: "a",
  selectedRegionId: null,
  canvasCardCount: 2,
  pickCount: 2,
  clipboardHasItems: true,
};

const press = (b: KeyBinding) => ({
  key: b.keys[0],
  ctrlKey: b.ctrl === true,
  metaKey: false,
  shiftKey: b.shift === true,
  altKey: false,
});

/** Facts under which the binding asks for its action. */
const factsFor = (b: KeyBinding): KeyFacts =>
  [FACTS, { ...FACTS, selectedRegionId: "r" }].find((f) => !b.when || b.when(f)) ?? FACTS;

const menuEntries = (runs: Partial<ActionRuns>) =>
  buildMenus({
    tabCount: 2,
    savePath: null,
    nodeCount: 3,
    anythingSelected: true,
    nodesSelected: true,
    clipboardHasItems: true,
    session: null,
    actions: runs,
  }).flatMap((m) => m.items.filter((i): i is MenuEntry => "label" in i));

describe("read-only and guest gating", () => {
  it("has one case for every action of the table", () => {
    expect(GATING.map(([id]) => id).sort()).toEqual(Object.keys(ACTIONS).sort());
  });

  it.each(GATING)("%s: read-only %s, guest %s", (id, readOnly, guest) => {
    expect(allowed(id, { readOnly: false, guest: false })).toBe(true);
    expect(allowed(id, { readOnly: true, guest: true })).toBe(readOnly && guest);
    expect(allowed(id, { readOnly: true, guest: false })).toBe(readOnly);
    expect(allowed(id, { readOnly: false, guest: true })).toBe(guest);

    // Its keys ask for it in an editing session and run nothing in a read-only one.
    const spec = ACTIONS[id] as { keys?: readonly KeyBinding[]; heldInReadOnly?: true };
    for (const b of spec.keys ?? []) {
      const facts = factsFor(b);
      expect(decideKey(press(b), facts).action).toBe(id);
      const inReadOnly = decideKey(press(b), { ...facts, readOnly: true });
      expect(inReadOnly.action).toBe(readOnly ? id : null);
      if (!readOnly) expect(inReadOnly.preventDefault).toBe(spec.heldInReadOnly === true);
      // In a field a held key still reaches the field.
      if (!readOnly) expect(decideKey(press(b), { ...facts, readOnly: true, typing: true }).preventDefault).toBe(false);
    }

    // Its menu entry, where it has one, is disabled where it may not run.
    const runs = Object.fromEntries(Object.keys(ACTIONS).map((key) => [key, () => {}])) as ActionRuns;
    const label = (ACTIONS[id] as { label?: string }).label;
    const menu = (gate: { readOnly: boolean; guest: boolean }) =>
      menuEntries(gateRuns(runs, gate)).find((e) => e.label === label || (id === "save" && e.label === "Save…"));
    const entry = menu({ readOnly: false, guest: false });
    if (entry) {
      expect(entry.action).toBeDefined();
      expect(menu({ readOnly: true, guest: false })?.action !== undefined).toBe(readOnly);
      expect(menu({ readOnly: false, guest: true })?.action !== undefined).toBe(guest);
    }
  });

  it("context menus leave out the entries the gate takes away", () => {
    const targets = { selectedCardIds: [], selectedIds: [], regionIds: new Set<string>() };
    const none = () => {};
    const card = (given: boolean) =>
      cardMenu("a", targets, {
        selectConnected: none,
        trace: none,
        bringToFront: none,
        sendToBack: none,
        duplicate: given ? none : undefined,
        remove: given ? none : undefined,
      }).map((e) => ("label" in e ? e.label : "—"));
    expect(card(true).slice(-2)).toEqual(["Duplicate", "Delete"]);
    expect(card(false)).not.toContain("Duplicate");
    const region = regionMenu(
      { locked: false, minimized: false },
      {
        addNodeHere: none,
        lock: none,
        minimize: none,
        bringToFront: none,
        sendToBack: none,
        edit: none,
        remove: none,
      },
    ).map((e) => ("label" in e ? e.label : "—"));
    expect(region).not.toContain("Duplicate Region");
    expect(region).toContain("Delete Region");
  });
});

describe("the shortcut list", () => {
  it("lists the table's rows by group in the order shown", () => {
    expect(SHORTCUTS.map((s) => [s.group, s.keys.join("+"), s.description])).toEqual([
      ["File", "Ctrl+N", "New project"],
      ["File", "Ctrl+W", "Close current tab"],
      ["File", "Ctrl+O", "Open project"],
      ["File", "Ctrl+S", "Save (overwrites the linked file)"],
      ["File", "Ctrl+Shift+S", "Save As…"],
      ["Edit", "Ctrl+Z", "Undo"],
      ["Edit", "Ctrl+Y", "Redo"],
      ["Edit", "Ctrl+C", "Copy selection"],
      ["Edit", "Ctrl+V", "Paste"],
      ["Edit", "Ctrl+D", "Duplicate selection"],
      ["Edit", "Ctrl+A", "Select all (or a selected region’s members)"],
      ["Edit", "Del", "Delete selection"],
      ["Create & connect", "N", "Add a graph object (picker: Node / Note / Image / Video / Audio)"],
      ["Create & connect", "Tab", "Quick-connect a new node from the selected one"],
      ["Create & connect", "W", "Auto-wire selected nodes in order"],
      ["Create & connect", "R", "Cycle edge routing (bezier → waypoints → orthogonal)"],
      ["View & navigation", "E", "Expand / collapse all nodes (or only the selected nodes)"],
      ["View & navigation", "Ctrl+F", "Focus the sidebar search"],
      ["View & navigation", "/", "Quick-find nodes"],
      ["View & navigation", "G", "Zoom to selection (fit all if nothing selected)"],
      ["View & navigation", "Ctrl+Shift+F", "Zoom to selection"],
      ["View & navigation", "Ctrl+B", "Bookmark the current view"],
      ["View & navigation", "\\", "Toggle focus mode (hide side panels)"],
      ["General", "Esc", "Close the open panel / dialog, or deselect all"],
    ]);
  });
});
