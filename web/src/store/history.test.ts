import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { makeEdge, makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { nodeCreationEntry, nodeDeletionEntry } from "./entries";
import { GraphStore } from "./graphStore";
import { History, type HistoryEntry } from "./history";
import { useHistory } from "./useHistory";

function recording(log: string[], name: string): HistoryEntry {
  return {
    undo: async () => void log.push(`undo ${name}`),
    redo: async () => void log.push(`redo ${name}`),
  };
}

describe("History", () => {
  it("undoes and redoes entries in stack order", async () => {
    const log: string[] = [];
    const h = new History();
    h.push(recording(log, "a"));
    h.push(recording(log, "b"));
    await h.undo();
    await h.undo();
    await h.undo(); // empty: nothing happens
    await h.redo();
    expect(log).toEqual(["undo b", "undo a", "redo a"]);
    expect(h.getSnapshot()).toMatchObject({ undoCount: 1, canUndo: true, canRedo: true });
  });

  it.each([
    ["stored", true, ["undo b"]],
    ["refused", false, ["undo a"]],
  ])("an undo asked for while an action is still being %s waits for it", async (_, stored, want) => {
    const log: string[] = [];
    const h = new History();
    h.push(recording(log, "a"));
    let finish: (ok: boolean) => void = () => {};
    const action = new Promise<void>((resolve, reject) => {
      finish = (ok) => {
        if (!ok) return reject(new Error("refused"));
        h.push(recording(log, "b"));
        resolve();
      };
    }).catch(() => {});
    h.during(action);
    const undo = h.undo();
    await Promise.resolve();
    expect(log).toEqual([]);
    finish(stored);
    await undo;
    expect(log).toEqual(want);
  });

  it("pushing after an undo empties the redo stack", async () => {
    const h = new History();
    h.push(recording([], "a"));
    await h.undo();
    expect(h.getSnapshot().canRedo).toBe(true);
    h.push(recording([], "b"));
    expect(h.getSnapshot()).toMatchObject({ canRedo: false, undoCount: 1 });
  });

  it("removes the last occurrence of the undone entry, also when the stack grew meanwhile", async () => {
    const log: string[] = [];
    const h = new History();
    let release: (() => void) | null = null;
    const slow: HistoryEntry = {
      undo: () =>
        release === null ? new Promise<void>((r) => (release = r)) : Promise.resolve(void log.push("undo slow")),
      redo: async () => {},
    };
    h.push(slow);
    h.push(recording(log, "other"));
    h.push(slow); // the same entry twice: the top one is undone
    const undo = h.undo();
    h.push(recording(log, "late"));
    release!();
    await undo;
    await h.undo();
    await h.undo();
    await h.undo();
    expect(log).toEqual(["undo late", "undo other", "undo slow"]);
  });

  it("keeps a failed entry on the stack and retries the same entry next time", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const h = new History();
    let attempts = 0;
    h.push(recording([], "below"));
    h.push({
      undo: async () => {
        attempts += 1;
        if (attempts === 1) throw "No active tab";
      },
      redo: async () => {},
    });
    await h.undo();
    expect(error).toHaveBeenCalledWith("Undo failed; entry kept on the stack", "No active tab");
    expect(h.getSnapshot()).toMatchObject({ undoCount: 2, canRedo: false, busy: false });
    await h.undo();
    expect(attempts).toBe(2);
    expect(h.getSnapshot()).toMatchObject({ undoCount: 1, canRedo: true });
  });

  it("keeps a failed redo on the redo stack", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const h = new History();
    h.push({ undo: async () => {}, redo: () => Promise.reject("gone") });
    await h.undo();
    await h.redo();
    expect(error).toHaveBeenCalledWith("Redo failed; entry kept on the stack", "gone");
    expect(h.getSnapshot()).toMatchObject({ undoCount: 0, canRedo: true });
  });

  it("ignores an undo or redo asked for while one runs", async () => {
    const h = new History();
    let release!: () => void;
    const calls = vi.fn(() => new Promise<void>((r) => (release = r)));
    h.push({ undo: calls, redo: async () => {} });
    h.push({ undo: calls, redo: async () => {} });
    const first = h.undo();
    await h.undo();
    await h.redo();
    release();
    await first;
    expect(calls).toHaveBeenCalledTimes(1);
    expect(h.getSnapshot().undoCount).toBe(1);
  });
});

describe("creation and deletion entries", () => {
  it("redo that re-creates an item updates the id its next undo deletes", async () => {
    const g = new MemoryGraph();
    const store = new GraphStore(g.api, false);
    await store.start();
    const created = await store.addNode({ title: "x", x: 0, y: 0 });
    // The re-created record comes back under another id (as a host may answer).
    const restore = g.api.restoreNode;
    g.api.restoreNode = async (node) => restore({ ...node, id: "again" });
    const h = new History();
    h.push(nodeCreationEntry(store, created));
    await h.undo();
    await h.redo();
    expect(store.getSnapshot().nodes.map((n) => n.id)).toEqual(["again"]);
    await h.undo();
    expect(g.callsOf("deleteNode")).toEqual([[created.id], ["again"]]);
    expect(store.getSnapshot().nodes).toEqual([]);
  });

  it("undoing a node deletion restores the node with its edges in one call; redo deletes it again", async () => {
    const g = new MemoryGraph();
    g.nodes = [makeNode("a"), makeNode("b")];
    g.edges = [makeEdge("ab", "a", "b")];
    const store = new GraphStore(g.api, false);
    await store.start();
    const h = new History();
    const node = store.getSnapshot().nodes[0];
    const edges = store.getSnapshot().edges.filter((e) => e.sourceId === "a" || e.targetId === "a");
    await store.deleteNode("a");
    h.push(nodeDeletionEntry(store, node, edges));
    await h.undo();
    expect(g.calls.at(-1)).toEqual(["restoreItems", { nodes: [node], edges }]);
    expect(store.getSnapshot().edges.map((e) => e.id)).toEqual(["ab"]);
    await h.redo();
    expect(store.getSnapshot().nodes.map((n) => n.id)).toEqual(["b"]);
    expect(store.getSnapshot().edges).toEqual([]);
  });
});

describe("useHistory", () => {
  it("exposes the counts and flags to a component", async () => {
    const { result } = renderHook(() => useHistory());
    expect(result.current).toMatchObject({ undoCount: 0, canUndo: false, canRedo: false });
    act(() => result.current.push(recording([], "a")));
    expect(result.current).toMatchObject({ undoCount: 1, canUndo: true });
    await act(() => result.current.undo());
    expect(result.current).toMatchObject({ undoCount: 0, canUndo: false, canRedo: true });
  });
});
