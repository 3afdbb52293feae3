import { describe, expect, it } from "vitest";
import type { TesEdge, TesNode } from "../api/types";
import { makeNode } from "../test/memoryGraphApi";
import { noMarks, plainValues } from "../test/sceneFixture";
import { buildScene, movedPath, type SceneInputs } from "./buildScene";
import { drawnAsStored } from "./canvasLogic";
import type { Scene, SceneEdge } from "./compactScene";
import { SpatialIndex, type Box } from "./spatialIndex";
import { cardBoxes, followCardIndex } from "./useLiveElements";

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

const values = plainValues;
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
    ...noMarks,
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
    [
      "a card's new edge count remakes that card only",
      { edgeCounts: new Map([["b", 2]]) },
      {},
      ["a", "c"],
      ["ab", "bc"],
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

describe("cards moved from earlier records", () => {
  const copy = <T>(x: T): T => JSON.parse(JSON.stringify(x)) as T;
  const colored: SceneInputs["values"] = { ...values, getNodeColor: (n) => n.color ?? "#545454" };
  it.each<[string, (n: TesNode) => TesNode]>([
    ["moved alone", (n) => ({ ...n, x: n.x + 50, y: n.y - 20 })],
    ["moved and retitled", (n) => ({ ...n, x: n.x + 50, title: n.id === "b" ? "A far longer title" : n.title })],
    ["moved and recoloured", (n) => ({ ...n, x: n.x + 50, color: n.id === "c" ? "#e5534b" : n.color })],
    ["moved and raised", (n) => ({ ...n, x: n.x + 50, zOrder: n.id === "a" ? 4 : n.zOrder })],
  ])("%s, make the scene a fresh one makes", (_, move) => {
    const zOf = (n: TesNode) => 1000 + n.zOrder;
    buildScene(inputs({ values: colored, zOf }));
    const moved = nodes.map(move);
    const movedFrom = new Map(nodes.map((n) => [n.id, n]));
    const followed = buildScene(inputs({ nodes: moved, movedFrom, values: colored, zOf }));
    expect(followed).toEqual(buildScene(inputs({ nodes: copy(moved), values: colored, zOf })));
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

// A map changed by one card at a time: what the reload's path keeps (boxes, the card index, the
// scene's cards and edges) against everything made again from copies of the same records.

const size = { width: 200, height: 80 };
const estimate = () => size;
const noSizes = new Map<string, { width: number; height: number }>();
const colours: SceneInputs["values"] = { ...values, getNodeColor: (n) => n.color ?? "#545454" };

function cardAt(i: number, over: Partial<TesNode> = {}): TesNode {
  const place = { x: (i % 10) * 260, y: Math.floor(i / 10) * 140 };
  return makeNode(`n${i}`, { title: `Card ${i}`, dateAdded: "2024-01-01", ...place, ...over });
}

/** The canvas's path: boxes kept from the last map, the scene made from them. */
/** The drawn list of each edge list, kept while the list is, as the canvas keeps it. */
const drawnLists = new WeakMap<readonly TesEdge[], ReturnType<typeof drawnAsStored>>();
function drawnOf(edges: readonly TesEdge[]) {
  const made = drawnLists.get(edges) ?? drawnAsStored(edges);
  drawnLists.set(edges, made);
  return made;
}

function step(nodes: readonly TesNode[], edges: readonly TesEdge[], last: ReadonlyMap<string, Box>) {
  const boxes = cardBoxes(nodes, last, estimate, noSizes);
  const scene = buildScene(
    inputs({
      nodes,
      drawn: drawnOf(edges),
      boxOf: (n) => boxes.get(n.id)!,
      values: colours,
      zOf: (n) => 1000 + n.zOrder,
    }),
  );
  return { boxes, scene };
}

const copy = <T>(x: T): T => JSON.parse(JSON.stringify(x)) as T;

const ids = (list: readonly { id: string }[]) => list.map((x) => x.id);

/** The ids of the items of `next` that are not the same objects as in `old`. */
function remade(old: readonly { id: string }[], next: readonly { id: string }[]): string[] {
  const before = new Set(old);
  return next.filter((x) => !before.has(x)).map((x) => x.id);
}

const base = Array.from({ length: 30 }, (_, i) => cardAt(i));
const links = Array.from({ length: 29 }, (_, i) => edge(`e${i}`, `n${i}`, `n${i + 1}`));

type Change = (nodes: TesNode[], edges: TesEdge[]) => [TesNode[], TesEdge[]];
const replace = (nodes: TesNode[], i: number, over: Partial<TesNode>) =>
  nodes.map((n, k) => (k === i ? { ...n, ...over } : n));

describe("a one-card change on the compact level", () => {
  it.each<[string, Change, string[], string[], string[]]>([
    // name, change, boxes made again, cards made again, edges made again
    ["created", (n, e) => [[...n, cardAt(30, { x: 5000 })], e], ["n30"], ["n30"], []],
    ["recoloured", (n, e) => [replace(n, 4, { color: "#e5534b" }), e], [], ["n4"], []],
    ["moved", (n, e) => [replace(n, 4, { x: 1234, y: 567 }), e], ["n4"], ["n4"], ["e3", "e4"]],
    [
      "deleted",
      (n, e) => [n.filter((x) => x.id !== "n4"), e.filter((x) => x.sourceId !== "n4" && x.targetId !== "n4")],
      [],
      [],
      [],
    ],
  ])(
    "%s: only its entries are made again, and the result equals a whole rebuild",
    (name, change, newBoxes, newCards, newEdges) => {
      const first = step(base, links, new Map());
      const [nodes, edges] = change(base, links);
      const next = step(nodes, edges, first.boxes);

      const oldBoxes = [...first.boxes.values()];
      expect([...next.boxes].filter(([, b]) => !oldBoxes.includes(b)).map(([id]) => id)).toEqual(newBoxes);
      expect(remade(first.scene.cards, next.scene.cards)).toEqual(newCards);
      expect(remade(first.scene.edges, next.scene.edges)).toEqual(newEdges);
      // No edge changed: the list itself is kept, so a repaint compares no edges.
      expect(next.scene.edges === first.scene.edges).toBe(name === "created" || name === "recoloured");

      // Fresh records share no cache with the ones above.
      const whole: { scene: Scene; boxes: ReadonlyMap<string, Box> } = step(copy(nodes), copy(edges), new Map());
      expect(next.scene).toEqual(whole.scene);
      expect([...next.boxes]).toEqual([...whole.boxes]);

      // The card index kept or made again answers as one made whole.
      const items = (list: readonly TesNode[], boxes: ReadonlyMap<string, Box>) =>
        list.map((n) => ({ id: n.id, box: boxes.get(n.id)!, z: 0 }));
      const lastIndex = new SpatialIndex(items(base, first.boxes));
      const zOf = () => 0;
      const index = followCardIndex(
        { nodes: base, boxes: first.boxes, zOf, index: lastIndex },
        { nodes, boxes: next.boxes, zOf },
      ).index;
      const fresh = new SpatialIndex(items(nodes, whole.boxes));
      for (const probe of [
        { x: 0, y: 0, width: 3000, height: 3000 },
        { x: 1200, y: 500, width: 100, height: 100 },
      ])
        expect(ids(index.touching(probe))).toEqual(ids(fresh.touching(probe)));
      expect(index === lastIndex).toBe(name === "recoloured");
    },
  );

  it("keeps the box map itself when no card's place or size changed", () => {
    const first = cardBoxes(base, new Map(), estimate, noSizes);
    expect(cardBoxes(replace(base, 2, { title: "Renamed" }), first, estimate, noSizes)).toBe(first);
    const measured = new Map([["n2", { width: 210, height: 90 }]]);
    const resized = cardBoxes(base, first, estimate, measured);
    expect(resized).not.toBe(first);
    expect(resized.get("n2")).toEqual({ x: base[2].x, y: base[2].y, width: 210, height: 90 });
    expect(resized.get("n3")).toBe(first.get("n3"));
  });
});

describe("edges whose two ends moved by one offset", () => {
  const numbers = (path: string) => (path.match(/-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) ?? []).map(Number);
  /** The scene edge as numbers, to compare within rounding. */
  const shape = (e: SceneEdge) => ({
    path: numbers(e.path),
    letters: e.path.replace(/[^A-Za-z]/g, ""),
    arrow: e.arrow,
    bounds: e.bounds,
    label: e.label,
    rest: [e.color, e.width, e.dash, e.opacity, e.glow],
  });
  const near = (a: SceneEdge, b: SceneEdge) => {
    const x = shape(a);
    const y = shape(b);
    expect(x.letters).toBe(y.letters);
    expect(x.rest).toEqual(y.rest);
    expect(x.path).toHaveLength(y.path.length);
    x.path.forEach((v, i) => expect(v).toBeCloseTo(y.path[i], 6));
    for (const [p, q] of [
      [x.bounds, y.bounds],
      [x.label.box, y.label.box],
    ])
      for (const k of ["x", "y", "width", "height"] as const) expect(p[k]).toBeCloseTo(q[k], 6);
    expect(x.label.lines).toEqual(y.label.lines);
    if (x.arrow && y.arrow) for (const k of ["x", "y", "angle"] as const) expect(x.arrow[k]).toBeCloseTo(y.arrow[k], 6);
    else expect(x.arrow).toEqual(y.arrow);
  };
  const at = (dx: number, dy: number, only?: string): Record<string, Box> =>
    Object.fromEntries(
      nodes.map((n) => [
        n.id,
        {
          x: n.x + (only && n.id !== only ? 0 : dx),
          y: n.y + (only && n.id !== only ? 0 : dy),
          width: 200,
          height: 80,
        },
      ]),
    );

  it.each<[string, Partial<SceneInputs>, number, number, string | undefined]>([
    ["a curve moved right and down", {}, 300, 125.5, undefined],
    ["a curve moved left and up by a fraction", {}, -40.25, -1000, undefined],
    ["a step path moved", { mode: "orthogonal" }, 120, -60, undefined],
    ["a curve with one end moved (routed again)", {}, 50, 80, "b"],
  ])("%s draws as the edge routed afresh at the new place", (_, over, dx, dy, only) => {
    const noted = drawnAsStored(records.map((r) => ({ ...r, label: "lag" })));
    // The region frames kept as the canvas keeps them: the edges' inputs stay the same objects.
    const regionBoxes = new Map<string, Box>();
    const before = buildScene(inputs({ ...over, regionBoxes, drawn: noted }));
    const moved = buildScene(inputs({ ...over, regionBoxes, drawn: noted }, at(dx, dy, only)));
    // Copies of the records are routed from nothing.
    const fresh = buildScene(
      inputs({ ...over, drawn: drawnAsStored(copy(records).map((r) => ({ ...r, label: "lag" }))) }, at(dx, dy, only)),
    );
    expect(moved.edges).toHaveLength(fresh.edges.length);
    moved.edges.forEach((e, i) => near(e, fresh.edges[i]));
    expect(moved.cards.map((c) => c.box)).toEqual(fresh.cards.map((c) => c.box));
    // A card that only moved keeps its drawing.
    moved.cards.forEach((c, i) => expect(c.detailBars).toBe(before.cards[i].detailBars));
  });

  it("moves a path's points and leaves its commands", () => {
    expect(movedPath("M 0,0 C 10,0 20,5.5 30,5.5", 1, -2)).toBe("M 1,-2 C 11,-2 21,3.5 31,3.5");
    expect(movedPath("M10 20L30 40Q50 60 70 80Z", -10, 0.5)).toBe("M0 20.5L20 40.5Q40 60.5 60 80.5Z");
  });
});
