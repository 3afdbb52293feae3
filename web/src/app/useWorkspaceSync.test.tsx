import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import type { TabInfo } from "../api/types";
import { emit } from "../shell/bridge";
import { useGraphStore } from "../store/useGraphStore";
import { TabsProvider } from "../tabs/TabsProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { useGraphNotes } from "./sync/useGraphNotes";
import { useWorkspaceSync } from "./useWorkspaceSync";

const TAB: TabInfo = { id: "t1", name: "Project 1", savePath: null, order: 0, isActive: true, dirty: false };

describe("workspace timers", () => {
  let bridge: FakeBridge;
  let graph: MemoryGraph;
  let dirty: boolean;

  beforeEach(() => {
    vi.useFakeTimers();
    dirty = false;
    bridge = installBridge((cmd, args) => {
      if (cmd === "set_tab_dirty") dirty = args.dirty;
      if (cmd === "get_tabs" || cmd === "set_tab_dirty" || cmd === "recompute_active_tab_dirty")
        return [{ ...TAB, dirty }];
      return null;
    });
    graph = new MemoryGraph();
    graph.nodes = [makeNode("a")];
  });
  afterEach(() => {
    cleanup();
    bridge.uninstall();
    vi.useRealTimers();
  });

  const wrapper = ({ children }: { children: ReactNode }) => <TabsProvider>{children}</TabsProvider>;
  const mount = (guest = false) =>
    renderHook(
      () => {
        const store = useGraphStore(graph.api, guest);
        const sync = useWorkspaceSync(store, { guest });
        return { store, sync };
      },
      { wrapper },
    );
  const callTimes = () => bridge.calls.map((c) => c.cmd).filter((c) => c !== "get_tabs");
  const count = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).length;

  it("publishes once the loaded lists arrive, not for the empty initial ones", async () => {
    mount();
    // The lists are drawn a task after their answers, and published 60 ms after that.
    await act(() => vi.advanceTimersByTimeAsync(60));
    expect(count("publish_change")).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(count("publish_change")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(callTimes()).toEqual(["publish_change"]);
  });

  it("coalesces a burst of native change events into one reload 100 ms after the first", async () => {
    const { result } = mount();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    bridge.calls.length = 0;
    const loads = graph.callsOf("getAllNodes").length;
    for (let i = 0; i < 10; i++) {
      act(() => emit("api:graph-changed", "null"));
      await act(() => vi.advanceTimersByTimeAsync(9));
    }
    expect(graph.callsOf("getAllNodes").length).toBe(loads);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(graph.callsOf("getAllNodes").length).toBe(loads + 1);
    expect(result.current.sync.reloadCount).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(graph.callsOf("getAllNodes").length).toBe(loads + 1);
    // A reload is no edit: the tab is not marked dirty, only recomputed.
    expect(count("set_tab_dirty")).toBe(0);
    expect(count("recompute_active_tab_dirty")).toBe(1);
  });

  it("publishes 60 ms and recomputes 400 ms after the last of ten edits, marking dirty once", async () => {
    const { result } = mount();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    bridge.calls.length = 0;
    for (let i = 0; i < 10; i++) {
      await act(() => result.current.store.store.addNode({ title: `n${i}`, x: 0, y: 0 }));
      await act(() => vi.advanceTimersByTimeAsync(i < 9 ? 30 : 0));
    }
    expect(count("set_tab_dirty")).toBe(1);
    expect(bridge.calls.find((c) => c.cmd === "set_tab_dirty")?.args).toEqual({ id: "t1", dirty: true });
    await act(() => vi.advanceTimersByTimeAsync(59));
    expect(count("publish_change")).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(count("publish_change")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(339));
    expect(count("recompute_active_tab_dirty")).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(count("recompute_active_tab_dirty")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(count("publish_change")).toBe(1);
    expect(count("recompute_active_tab_dirty")).toBe(1);
  });

  it("a guest reloads on change events but never publishes, marks dirty or recomputes", async () => {
    const { result } = mount(true);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await act(() => result.current.store.store.addNode({ title: "g", x: 0, y: 0 }));
    act(() => emit("api:graph-changed", "null"));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.sync.reloadCount).toBe(1);
    expect(callTimes()).toEqual([]);
  });

  it("drops a notes save still pending when the workspace goes away", async () => {
    const { result, unmount } = renderHook(() => useGraphNotes(() => {}), { wrapper });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    act(() => result.current.change("first"));
    await act(() => vi.advanceTimersByTimeAsync(250));
    act(() => result.current.change("second"));
    unmount();
    await vi.advanceTimersByTimeAsync(1000);
    expect(bridge.calls.filter((c) => c.cmd === "set_app_setting").map((c) => c.args)).toEqual([
      { key: "graph_notes", value: "first" },
    ]);
  });
});
