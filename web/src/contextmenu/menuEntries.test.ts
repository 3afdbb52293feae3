import { describe, expect, it, vi } from "vitest";
import { cardMenu, contextMenuTargets, edgeMenu, paneMenu, regionMenu, type ContextMenuEntry } from "./menuEntries";

/** Labels with "—" for separators and the note in brackets. */
const labels = (entries: ContextMenuEntry[]) =>
  entries.map((e) => ("sep" in e ? "—" : e.note ? `${e.label} [${e.note}]` : e.label));

const run = (entries: ContextMenuEntry[], label: string) => {
  const entry = entries.find((e) => !("sep" in e) && e.label === label);
  if (!entry || "sep" in entry) throw new Error(`no entry ${label}`);
  entry.run();
};

const cardActions = () => ({
  selectConnected: vi.fn(),
  trace: vi.fn(),
  bringToFront: vi.fn(),
  sendToBack: vi.fn(),
  duplicate: vi.fn(),
  remove: vi.fn(),
});

describe("the card menu", () => {
  const regionIds = new Set(["r"]);

  it("lists its entries in order; a card of a three-card selection acts on all three", () => {
    const a = cardActions();
    const entries = cardMenu("b", { selectedIds: ["a", "b", "c"], selectedCardIds: ["a", "b", "c"], regionIds }, a);
    expect(labels(entries)).toEqual([
      "Select Connected",
      "Trace impact (downstream)",
      "Trace causes (upstream)",
      "—",
      "Bring to Front",
      "Send to Back",
      "—",
      "Duplicate (3)",
      "Delete (3)",
    ]);
    run(entries, "Delete (3)");
    run(entries, "Duplicate (3)");
    run(entries, "Trace causes (upstream)");
    expect(a.remove.mock.calls).toEqual([[["a", "b", "c"]]]);
    expect(a.duplicate.mock.calls).toEqual([[["a", "b", "c"]]]);
    expect(a.trace.mock.calls).toEqual([["upstream"]]);
  });

  it.each([
    // clicked, selection, cards of the selection → labels of the last two, delete's and duplicate's ids
    ["a card outside the selection", "z", ["a", "b"], ["a", "b"], ["Duplicate", "Delete"], ["z"], ["z"]],
    ["a card with a region, by marquee", "a", ["a", "r"], ["a"], ["Duplicate", "Delete"], ["a"], ["a", "r"]],
    [
      "two cards and a region",
      "a",
      ["a", "b", "r"],
      ["a", "b"],
      ["Duplicate (2)", "Delete (2)"],
      ["a", "b"],
      ["a", "b", "r"],
    ],
  ])("%s", (_name, clicked, selectedIds, selectedCardIds, last, deleted, duplicated) => {
    const a = cardActions();
    const entries = cardMenu(clicked, { selectedIds, selectedCardIds, regionIds }, a);
    expect(labels(entries).slice(-2)).toEqual(last);
    run(entries, last[1]);
    run(entries, last[0]);
    expect(a.remove.mock.calls).toEqual([[deleted]]);
    expect(a.duplicate.mock.calls).toEqual([[duplicated]]);
  });

  it("has neither Duplicate nor Delete, nor their separator, in read-only mode", () => {
    const a = { ...cardActions(), duplicate: undefined, remove: undefined };
    const entries = cardMenu("a", { selectedIds: [], selectedCardIds: [], regionIds }, a);
    expect(labels(entries).at(-1)).toBe("Send to Back");
  });
});

describe("the region, pane and edge menus", () => {
  const regionActions = () => ({
    addNodeHere: vi.fn(),
    lock: vi.fn(),
    minimize: vi.fn(),
    bringToFront: vi.fn(),
    sendToBack: vi.fn(),
    edit: vi.fn(),
    duplicate: vi.fn(),
    remove: vi.fn(),
  });

  it("names the lock and minimise entries by the state, with a note where one changes the other", () => {
    const a = regionActions();
    const open = regionMenu({ locked: false, minimized: false }, a);
    expect(labels(open)).toEqual([
      "Add node here…",
      "—",
      "Lock Region",
      "Minimize",
      "—",
      "Bring to Front",
      "Send to Back",
      "—",
      "Edit Region…",
      "Duplicate Region",
      "—",
      "Delete Region",
    ]);
    expect(labels(regionMenu({ locked: false, minimized: true }, a)).slice(2, 4)).toEqual([
      "Lock Region [expands first]",
      "Expand",
    ]);
    const locked = regionMenu({ locked: true, minimized: false }, a);
    expect(labels(locked).slice(2, 4)).toEqual(["Unlock Region", "Minimize [unlocks first]"]);
    run(locked, "Unlock Region");
    run(locked, "Minimize");
    expect([a.lock.mock.calls, a.minimize.mock.calls]).toEqual([[[false]], [[true]]]);
    expect(labels(regionMenu({ locked: true, minimized: true }, { ...a, duplicate: undefined }))).not.toContain(
      "Duplicate Region",
    );
  });

  it("offers Clear Waypoints only for an edge with stored waypoints", () => {
    const a = { clearWaypoints: vi.fn(), remove: vi.fn() };
    expect(labels(edgeMenu({ waypoints: null }, a))).toEqual(["Delete Edge"]);
    expect(labels(edgeMenu({ waypoints: [{ x: 1, y: 2 }] }, a))).toEqual(["Clear Waypoints", "—", "Delete Edge"]);
    expect(labels(paneMenu({ addNodeHere: vi.fn(), addRegionHere: vi.fn() }))).toEqual([
      "Add node here…",
      "—",
      "Add node region here",
    ]);
  });
});

describe("targets", () => {
  it.each([
    ["a node of a three-node selection", "b", ["a", "b", "c"], ["a", "b", "c"]],
    ["a node outside the selection", "x", ["a", "b", "c"], ["x"]],
    ["the only selected node", "a", ["a"], ["a"]],
  ])("context menu on %s", (_name, clicked, selected, want) => {
    expect(contextMenuTargets(clicked, selected)).toEqual(want);
  });
});
