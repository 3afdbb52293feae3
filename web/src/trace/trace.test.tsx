import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { TesEdge, TesNode, TraceResult } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { WorkspaceStore } from "../store/workspaceStore";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { TraceBanner } from "./TraceBanner";
import { traceGraph } from "./traceWalk";
import { pageTrace, useTrace, type TraceDirection } from "./useTrace";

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

  function mount(nodes: TesNode[], edges: TesEdge[], workspace = new WorkspaceStore()) {
    return renderHook((p: { nodes: TesNode[]; edges: TesEdge[] }) => useTrace(workspace, p.nodes, p.edges), {
      initialProps: { nodes, edges },
    });
  }

  it("keeps the old result until the newest answer, and drops a stale one", async () => {
    const pending = slowTrace();
    const nodes = [makeNode("s"), makeNode("a"), makeNode("b")];
    // Starting a trace ends the highlight.
    const workspace = new WorkspaceStore();
    workspace.highlight(["a"]);
    const hook = mount(nodes, [makeEdge("e-a", "s", "a")], workspace);
    act(() => hook.result.current.handleTrace("s", "downstream"));
    expect(workspace.getState().highlightedNodeIds.size).toBe(0);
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

describe("the page's own trace walk", () => {
  let bridge: FakeBridge | null = null;
  afterEach(() => {
    cleanup();
    bridge?.uninstall();
  });
  const summary = (r: TraceResult) =>
    r.nodes.map((n) => n.id + n.hop).join(" ") + " | " + r.edgeIds.join(" ") + ` | ${r.reachedCount} ${r.maxHop}`;
  const edges = (...list: [string, string, string][]) => list.map(([id, s, t]) => makeEdge(id, s, t));
  // e1 A→B, e2 B→C, e3 X→A, e4 B→A, e5 C→C
  const example = edges(["e1", "A", "B"], ["e2", "B", "C"], ["e3", "X", "A"], ["e4", "B", "A"], ["e5", "C", "C"]);
  const chain = edges(["ab", "A", "B"], ["bc", "B", "C"]);

  it.each([
    [example, "A", "downstream", "A0 B1 C2 | e1 e2 e4 e5 | 2 2"],
    [example, "A", "upstream", "A0 B1 X1 | e1 e3 e4 | 2 1"],
    [example, "C", "downstream", "C0 | e5 | 0 0"],
    [chain, "C", "upstream", "C0 B1 A2 | ab bc | 2 2"],
    [chain, "A", "upstream", "A0 |  | 0 0"],
    [chain, "gone", "downstream", "gone0 |  | 0 0"],
    [
      edges(["1", "A", "B"], ["2", "A", "C"], ["3", "B", "D"], ["4", "C", "D"]),
      "A",
      "downstream",
      "A0 B1 C1 D2 | 1 2 3 4 | 3 2",
    ],
    [edges(["p1", "A", "B"], ["p2", "A", "B"], ["bx", "B", "X"]), "A", "downstream", "A0 B1 X2 | bx p1 p2 | 2 2"],
    [edges(["in", "X", "A"], ["ab", "A", "B"]), "A", "downstream", "A0 B1 | ab | 1 1"],
  ] as const)("%#: from %s %s", (list, seed, direction, expected) => {
    const r = traceGraph(seed, list, direction);
    expect(summary(r)).toBe(expected);
    expect([r.seedId, r.direction]).toEqual([seed, direction]);
  });

  it("orders ids by code point like the native side's bytes", () => {
    const ids = ["z", "é", "ab", "a", "Z", "abc", "\u{1F600}", "\uFF5E"];
    const r = traceGraph("s", edges(...ids.map((id): [string, string, string] => ["e-" + id, "s", id])), "downstream");
    expect(r.nodes.map((n) => n.id)).toEqual(["s", "Z", "a", "ab", "abc", "z", "é", "\uFF5E", "\u{1F600}"]);
  });

  it("a guest's trace runs in the page over the edges on screen", async () => {
    bridge = installBridge();
    const list = example;
    const workspace = new WorkspaceStore();
    const nodes = [makeNode("A")];
    const hook = renderHook(() => useTrace(workspace, nodes, list, pageTrace));
    act(() => hook.result.current.handleTrace("A", "downstream"));
    await waitFor(() => expect(hook.result.current.trace?.reachedCount).toBe(2));
    expect(bridge.calls).toEqual([]);
  });
});
