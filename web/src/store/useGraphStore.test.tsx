import { describe, expect, it } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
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
});
