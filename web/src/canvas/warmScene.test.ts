import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { TesNode } from "../api/types";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { buildScene, followScene, sceneInParts, type SceneInputs } from "./buildScene";
import { drawnAsStored } from "./canvasLogic";
import type { Box } from "./spatialIndex";
import { useWarmScene, WARM_FROM } from "./warmScene";

const look = Object.fromEntries(
  ["getNodeColor", "getEdgeColor", "getNodeBadge", "getEdgeWidth", "getEdgeStyle", "getEdgeLabel"].map((key, i) => [
    key,
    () => ["#545454", "#ffffff", null, 5, "default", null][i],
  ]),
) as unknown as Omit<SceneInputs["values"], "getEdgeArrow">;

/** No card or edge captured, selected, highlighted, traced or at a hovered edge's end. */
const unmarked = Object.fromEntries(
  "capturedIds capturedEdgeIds selectedNodeIds selectedEdgeIds highlightedNodeIds traceNodeIds traceEdgeIds endpointIds"
    .split(" ")
    .map((key) => [key, new Set<string>()]),
) as unknown as Pick<SceneInputs, "capturedIds" | "selectedNodeIds" | "selectedEdgeIds" | "highlightedNodeIds"> &
  Pick<SceneInputs, "capturedEdgeIds" | "traceNodeIds" | "traceEdgeIds" | "endpointIds">;

/** A map of `count` cards in a row, each joined to the next, the last one to a region; fresh records on every call. */
function map(count: number) {
  const nodes: TesNode[] = Array.from({ length: count }, (_, i) =>
    makeNode(`n${i}`, { title: `Card ${i}`, dateAdded: "2024-01-01", x: 250 * i, zOrder: i % 3 }),
  );
  const edge = (id: string, sourceId: string, targetId: string) =>
    makeEdge(id, sourceId, targetId, { sourceHandle: "right", targetHandle: "left" });
  const edges = nodes.slice(1).map((n, i) => edge(`e${i}`, nodes[i].id, n.id));
  edges.push(edge("to-region", nodes[count - 1].id, "r"));
  return { nodes, drawn: drawnAsStored(edges) };
}

function inputs(count: number, over: Partial<SceneInputs> = {}): SceneInputs {
  const { nodes, drawn } = map(count);
  const boxes = new Map<string, Box>(nodes.map((n) => [n.id, { x: n.x, y: n.y, width: 200, height: 80 }]));
  return {
    nodes,
    boxOf: (n) => boxes.get(n.id)!,
    zOf: (n) => n.zOrder ?? 0,
    regionBoxes: new Map([["r", { x: 0, y: 400, width: 600, height: 300 }]]),
    drawn,
    mode: "bezier",
    // One look for every card and edge.
    values: { ...look, getEdgeArrow: () => true },
    paramDefs: [],
    edgeCounts: new Map(),
    ...unmarked,
    traceSeedId: null,
    flashingNodeId: null,
    remoteColors: new Map(),
    ...over,
  };
}

describe("a first scene made in parts", () => {
  it("equals one made at once, and a scene followed from it after a change equals one made at once", () => {
    const before = inputs(700);
    const parts = sceneInParts(before, 250);
    let step = parts.next();
    let yields = 0;
    for (; !step.done; step = parts.next()) yields++;
    expect(yields).toBeGreaterThan(2);
    const made = step.value;
    expect(made.scene).toEqual(buildScene(inputs(700)));
    expect(made.scene.edges.map((e) => e.id)).toContain("to-region");
    // The selection changes once it is made: the scene that follows reads it.
    const after = { ...before, selectedNodeIds: new Set(["n650"]), selectedEdgeIds: new Set(["e5"]) };
    const followed = followScene(made, after).scene;
    const atOnce = buildScene(
      inputs(700, { selectedNodeIds: after.selectedNodeIds, selectedEdgeIds: after.selectedEdgeIds }),
    );
    expect(followed).toEqual(atOnce);
    expect(followed.cards.find((c) => c.id === "n650")?.selected).toBe(true);
  });
});

describe("whether the first scene may be made", () => {
  it("is at once for a small map, and for a large one once it is wanted and its parts are made", async () => {
    const small = renderHook(() => useWarmScene(false, inputs(10)));
    expect(small.result.current.ready).toBe(true);
    // A map whose layer was shown while it was small does not wait when it grows.
    const grown = renderHook(({ count }) => useWarmScene(true, inputs(count)), { initialProps: { count: 10 } });
    grown.rerender({ count: WARM_FROM });
    expect(grown.result.current.ready).toBe(true);

    const big = inputs(WARM_FROM / 2 + 1);
    const hook = renderHook(({ wanted }) => useWarmScene(wanted, big), { initialProps: { wanted: false } });
    await new Promise((done) => setTimeout(done, 20));
    expect(hook.result.current.ready).toBe(false);
    hook.rerender({ wanted: true });
    expect(hook.result.current.ready).toBe(false);
    await waitFor(() => expect(hook.result.current.ready).toBe(true));
    expect(hook.result.current.ahead?.scene).toEqual(buildScene(inputs(WARM_FROM / 2 + 1)));
    // Once made, it stays made when the layer goes and comes again.
    hook.rerender({ wanted: false });
    expect(hook.result.current.ready).toBe(true);
  });
});
