import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { TesEdge, TesNode, TraceResult } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { TraceBanner } from "./TraceBanner";
import { useTrace, type TraceDirection } from "./useTrace";

const result = (seedId: string, direction: TraceDirection, ids: string[]): TraceResult => ({
  seedId,
  direction,
  nodes: [seedId, ...ids].map((id, hop) => ({ id, hop })),
  edgeIds: ids.map((id) => "e-" + id),
  reachedCount: ids.length,
  maxHop: ids.length,
});

describe("the trace banner", () => {
  afterEach(cleanup);

  it.each([
    ["downstream", 0, 0, "No nodes downstream — this node affects nothing it's linked to."],
    ["upstream", 0, 0, "No nodes upstream — this node depends on nothing it's linked to."],
    ["downstream", 3, 3, "This node affects 3 nodes, up to 3 hops away."],
    ["upstream", 1, 1, "This node depends on 1 node, up to 1 hop away."],
  ] as const)("%s with %d reached over %d hops reads %j", (direction, reachedCount, maxHop, text) => {
    render(
      <TraceBanner
        seedLabel="Oil shock"
        direction={direction}
        reachedCount={reachedCount}
        maxHop={maxHop}
        setTraceDirection={() => {}}
        clearTrace={() => {}}
      />,
    );
    expect(document.querySelector(".trace-control__stat")?.textContent).toBe(text);
  });

  it("switches direction and ends the trace from its buttons", () => {
    const setDirection = vi.fn();
    const clear = vi.fn();
    render(
      <TraceBanner
        seedLabel="Oil shock"
        direction="downstream"
        reachedCount={1}
        maxHop={1}
        setTraceDirection={setDirection}
        clearTrace={clear}
      />,
    );
    const banner = screen.getByRole("region", { name: "Impact trace" });
    expect(banner.querySelector(".trace-control__title")?.getAttribute("title")).toBe("Oil shock");
    const dirs = screen.getByRole("group", { name: "Trace direction" }).querySelectorAll("button");
    expect([...dirs].map((b) => [b.textContent?.trim(), b.classList.contains("trace-control__dir--active")])).toEqual([
      ["Downstream", true],
      ["Upstream", false],
    ]);
    dirs[1].click();
    expect(setDirection).toHaveBeenCalledWith("upstream");
    screen.getByRole("button", { name: "Exit trace" }).click();
    expect(clear).toHaveBeenCalled();
  });
});

describe("useTrace", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  /** A native side whose trace answers wait until the test lets them go. */
  function slowTrace() {
    const pending: { args: { seedId: string; direction: TraceDirection }; answer: (r: TraceResult) => void }[] = [];
    bridge = installBridge(
      (cmd, args) =>
        new Promise((resolve) => {
          if (cmd === "trace") pending.push({ args, answer: resolve });
          else resolve(null);
        }),
    );
    return pending;
  }

  function mount(nodes: TesNode[], edges: TesEdge[], onStart = () => {}) {
    return renderHook((p: { nodes: TesNode[]; edges: TesEdge[] }) => useTrace(p.nodes, p.edges, onStart), {
      initialProps: { nodes, edges },
    });
  }

  it("keeps the old result until the newest answer, and drops a stale one", async () => {
    const pending = slowTrace();
    const nodes = [makeNode("s"), makeNode("a"), makeNode("b")];
    const onStart = vi.fn();
    const hook = mount(nodes, [makeEdge("e-a", "s", "a")], onStart);
    act(() => hook.result.current.handleTrace("s", "downstream"));
    expect(onStart).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(pending).toHaveLength(1));
    await act(async () => pending[0].answer(result("s", "downstream", ["a"])));
    expect([...hook.result.current.traceNodeIds]).toEqual(["s", "a"]);

    act(() => hook.result.current.setTraceDirection("upstream"));
    await waitFor(() => expect(pending).toHaveLength(2));
    hook.rerender({ nodes, edges: [makeEdge("e-a", "s", "a"), makeEdge("e-b", "b", "s")] });
    await waitFor(() => expect(pending).toHaveLength(3));
    expect(pending[2].args).toEqual({ seedId: "s", direction: "upstream" });
    expect(hook.result.current.trace?.direction).toBe("downstream"); // shown until the new answer

    await act(async () => pending[2].answer(result("s", "upstream", ["b"])));
    await act(async () => pending[1].answer(result("s", "upstream", [])));
    expect(hook.result.current.trace?.reachedCount).toBe(1);
    expect([...hook.result.current.traceEdgeIds]).toEqual(["e-b"]);
  });

  it("ends when its seed is deleted, and a late answer does not bring it back", async () => {
    const pending = slowTrace();
    const hook = mount([makeNode("s")], []);
    act(() => hook.result.current.handleTrace("s", "downstream"));
    await waitFor(() => expect(pending).toHaveLength(1));
    hook.rerender({ nodes: [], edges: [] });
    expect(hook.result.current.traceSeedId).toBeNull();
    await act(async () => pending[0].answer(result("s", "downstream", [])));
    expect(hook.result.current.trace).toBeNull();
    expect(hook.result.current.traceNodeIds.size).toBe(0);
  });

  it("a refused trace shows nothing", async () => {
    bridge = installBridge((cmd) => {
      if (cmd === "trace") throw "Node not found";
      return null;
    });
    const hook = mount([makeNode("s")], []);
    act(() => hook.result.current.handleTrace("s", "upstream"));
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    expect(hook.result.current.trace).toBeNull();
    expect(hook.result.current.traceSeedId).toBe("s");
  });
});
