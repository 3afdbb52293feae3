import { describe, expect, it } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { localGraphApi } from "../api/graphApi";
import { SettingsProvider } from "../settings/SettingsProvider";
import { installBridge } from "../test/fakeBridge";
import { makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { useGraphStore } from "./useGraphStore";

describe("useGraphStore", () => {
  it("loads once on mount and re-renders with every change", async () => {
    const g = new MemoryGraph();
    g.nodes = [makeNode("a")];
    const wrapper = ({ children }: { children: ReactNode }) => <StrictMode>{children}</StrictMode>;
    const { result } = renderHook(() => useGraphStore(g.api, false), { wrapper });
    expect(result.current.loading).toBe(true);
    const store = result.current.store;
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.nodes.map((n) => n.id)).toEqual(["a"]);
    await act(() => result.current.store.addNode({ title: "b", x: 0, y: 0 }));
    expect(result.current.nodes).toHaveLength(2);
    expect(result.current.mutationSeq).toBe(1);
    expect(result.current.store).toBe(store);
    expect(g.callsOf("getAllNodes")).toHaveLength(1);
  });

  it("asks for the graph after the settings that the provider above asks for on the same mount", async () => {
    const bridge = installBridge((cmd) => (cmd.startsWith("get_all_") ? [] : null));
    try {
      const wrapper = ({ children }: { children: ReactNode }) => <SettingsProvider>{children}</SettingsProvider>;
      const { result } = renderHook(() => useGraphStore(localGraphApi, false), { wrapper });
      await waitFor(() => expect(result.current.loading).toBe(false));
      const order = bridge.calls.map((c) => c.cmd);
      expect(order.indexOf("get_graph_settings")).toBeGreaterThanOrEqual(0);
      expect(order.indexOf("get_graph_settings")).toBeLessThan(order.indexOf("get_all_nodes"));
    } finally {
      bridge.uninstall();
    }
  });
});
