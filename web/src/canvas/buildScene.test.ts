import { describe, expect, it } from "vitest";
import type { TesEdge, TesNode } from "../api/types";
import { makeNode } from "../test/memoryGraphApi";
import { buildScene, type SceneInputs } from "./buildScene";
import { drawnAsStored } from "./canvasLogic";
import type { Box } from "./spatialIndex";

function node(id: string, x: number): TesNode {
  return makeNode(id, { title: `Card ${id}`, dateAdded: "2024-01-01", x });
}

function edge(id: string, sourceId: string, targetId: string): TesEdge {
  const ends = { sourceHandle: "right", targetHandle: "left" };
  return {
    id,
    sourceId,
    targetId,
    ...ends,
    paramValues: [],
    waypoints: null,
    externalId: null,
    label: null,
    color: null,
  };
}

const values: SceneInputs["values"] = {
  getNodeColor: () => "#545454",
  getNodeBadge: () => null,
  getEdgeColor: () => "#ffffff",
  getEdgeWidth: () => 5,
  getEdgeStyle: () => "default",
  getEdgeArrow: () => true,
  getEdgeLabel: () => null,
};
const none = new Set<string>();
const paramDefs: SceneInputs["paramDefs"] = [];
const counts = new Map<string, number>();
const noColors = new Map<string, string>();
const nodes = [node("a", 0), node("b", 300), node("c", 600)];
const records = [edge("ab", "a", "b"), edge("bc", "b", "c")];
const drawn = drawnAsStored(records);

function inputs(over: Partial<SceneInputs> = {}, boxes: Record<string, Box> = {}): SceneInputs {
  return {
    nodes,
    boxOf: (n) => boxes[n.id] ?? { x: n.x, y: n.y, width: 200, height: 80 },
    zOf: () => 1000,
    regionBoxes: new Map(),
    drawn,
    mode: "bezier",
    values,
    paramDefs,
    edgeCounts: counts,
    capturedIds: none,
    capturedEdgeIds: none,
    selectedNodeIds: none,
    selectedEdgeIds: none,
    highlightedNodeIds: none,
    traceNodeIds: none,
    traceEdgeIds: none,
    traceSeedId: null,
    endpointIds: none,
    flashingNodeId: null,
    remoteColors: noColors,
    ...over,
  };
}

describe("a scene made again", () => {
  const first = buildScene(inputs());
  const same = (a: readonly { id: string }[], b: readonly { id: string }[]) =>
    a.filter((x, i) => x === b[i]).map((x) => x.id);

  it("keeps every card and edge whose inputs did not change", () => {
    const again = buildScene(inputs());
    expect(same(first.cards, again.cards)).toEqual(["a", "b", "c"]);
    expect(same(first.edges, again.edges)).toEqual(["ab", "bc"]);
  });

  it.each<[string, Partial<SceneInputs>, Record<string, Box>, string[], string[]]>([
    [
      "a card measured at another size remakes it and its edges",
      {},
      { b: { x: 300, y: 0, width: 240, height: 96 } },
      ["a", "c"],
      [],
    ],
    [
      "the drawn list made anew from the same records keeps every edge",
      { drawn: drawnAsStored(records) },
      {},
      ["a", "b", "c"],
      ["ab", "bc"],
    ],
    [
      "a changed edge record remakes that edge only",
      { drawn: drawnAsStored([records[0], { ...records[1], color: "#3fb950" }]) },
      {},
      ["a", "b", "c"],
      ["ab"],
    ],
    [
      "value functions made anew that give the same looks keep everything",
      { values: { ...values } },
      {},
      ["a", "b", "c"],
      ["ab", "bc"],
    ],
    [
      "a value function giving edges another colour remakes the edges only",
      { values: { ...values, getEdgeColor: () => "#e5534b" } },
      {},
      ["a", "b", "c"],
      [],
    ],
    ["a captured edge remakes that edge only", { capturedEdgeIds: new Set(["bc"]) }, {}, ["a", "b", "c"], ["ab"]],
    ["a selected edge remakes that edge only", { selectedEdgeIds: new Set(["bc"]) }, {}, ["a", "b", "c"], ["ab"]],
    ["a hovered edge's ends remake those cards", { endpointIds: new Set(["a", "b"]) }, {}, ["c"], ["ab", "bc"]],
    ["another routing mode remakes every edge", { mode: "orthogonal" }, {}, ["a", "b", "c"], []],
    [
      "a highlight remakes the cards it dims and no edge",
      { highlightedNodeIds: new Set(["a"]) },
      {},
      ["a"],
      ["ab", "bc"],
    ],
    ["a trace remakes everything it dims", { traceNodeIds: new Set(["a"]), traceSeedId: "a" }, {}, [], []],
  ])("%s", (_, over, boxes, cards, edges) => {
    const base = buildScene(inputs());
    const next = buildScene(inputs(over, boxes));
    expect(same(base.cards, next.cards)).toEqual(cards);
    expect(same(base.edges, next.edges)).toEqual(edges);
    // And back to the first inputs, the same things as the first time are made.
    const back = buildScene(inputs());
    expect(back.edges.map((e) => e.path)).toEqual(first.edges.map((e) => e.path));
    expect(back.cards.map((c) => c.box)).toEqual(first.cards.map((c) => c.box));
  });
});

describe("an edge's label box in the scene", () => {
  it("carries the lock badge of a captured edge as one more line, below its quick note", () => {
    const noted = drawnAsStored([{ ...records[0], label: "lag" }]);
    const plain = buildScene(inputs({ drawn: noted })).edges[0].label;
    const locked = buildScene(inputs({ drawn: noted, capturedEdgeIds: new Set(["ab"]) })).edges[0].label;
    expect(locked.lines).toEqual([...plain.lines, expect.any(Number)]);
    expect(locked.box.height).toBeGreaterThan(plain.box.height);
    // An empty box of a captured edge still shows the badge.
    const empty = buildScene(inputs({ capturedEdgeIds: new Set(["bc"]) })).edges[1].label;
    expect(empty.lines).toHaveLength(1);
  });
});
