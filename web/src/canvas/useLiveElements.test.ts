import { describe, expect, it } from "vitest";
import type { TesEdge, TesNode, TesRegion } from "../api/types";
import { makeNode } from "../test/memoryGraphApi";
import { noMarks, plainValues } from "../test/sceneFixture";
import { drawnAsStored, edgeCountByNodeId } from "./canvasLogic";
import type { Box } from "./spatialIndex";
import { followScene, NO_SCENE, type SceneInputs, type SceneMade } from "./buildScene";
import {
  followMinimapItems,
  itemsBounds,
  minimapPatch,
  NO_MINIMAP,
  repaintBoxes,
  type MinimapContext,
  type MinimapItem,
  type MinimapState,
} from "./CanvasMinimap";
import { IdIndex } from "./listChanges";
import { changedBoxes, type Scene } from "./compactScene";
import {
  cardsInParts,
  edgesInParts,
  followBoxes,
  followCardIndex,
  followEdges,
  NO_BOXES,
  NO_CARD_INDEX,
  NO_EDGES,
  timedBoxes,
  timedCardIndex,
  timedEdges,
  type BoxState,
  type CardIndexState,
  type EdgeState,
} from "./useLiveElements";

// A map changed a record at a time, as reloads change it: each structure followed from the last
// one against the same structure made whole from the same lists.

function cardAt(i: number, over: Partial<TesNode> = {}): TesNode {
  const place = { x: (i % 10) * 260, y: Math.floor(i / 10) * 140 };
  return makeNode(`n${i}`, { title: `Card ${i}`, dateAdded: "2024-01-01", ...place, ...over });
}

function edge(id: string, sourceId: string, targetId: string): TesEdge {
  return {
    id,
    sourceId,
    targetId,
    sourceHandle: "right",
    targetHandle: "left",
    paramValues: [],
    waypoints: null,
    externalId: null,
    label: null,
    color: null,
  };
}

interface Lists {
  nodes: TesNode[];
  edges: TesEdge[];
  sizes: ReadonlyMap<string, { width: number; height: number }>;
}

const replace = (nodes: TesNode[], id: string, over: Partial<TesNode>) =>
  nodes.map((n) => (n.id === id ? { ...n, ...over } : n));
const without = (m: Lists, id: string): Lists => ({
  ...m,
  nodes: m.nodes.filter((n) => n.id !== id),
  edges: m.edges.filter((e) => e.sourceId !== id && e.targetId !== id),
});

const CHANGES: [string, (m: Lists) => Lists][] = [
  ["a card recoloured", (m) => ({ ...m, nodes: replace(m.nodes, "n4", { color: "#e5534b" }) })],
  ["a card moved", (m) => ({ ...m, nodes: replace(m.nodes, "n12", { x: 1234, y: 567 }) })],
  ["a card raised", (m) => ({ ...m, nodes: replace(m.nodes, "n13", { zOrder: 5 }) })],
  ["a card added in front", (m) => ({ ...m, nodes: [cardAt(40, { x: 100, y: 30 }), ...m.nodes] })],
  ["a card added at the end", (m) => ({ ...m, nodes: [...m.nodes, cardAt(41, { x: 2700 })] })],
  ["a card added between two", (m) => ({ ...m, nodes: [...m.nodes.slice(0, 7), cardAt(42), ...m.nodes.slice(7)] })],
  ["a card measured", (m) => ({ ...m, sizes: new Map([...m.sizes, ["n3", { width: 250, height: 120 }]]) })],
  ["an edge added", (m) => ({ ...m, edges: [...m.edges, edge("x1", "n40", "n41")] })],
  [
    "an edge's end moved",
    (m) => ({ ...m, edges: m.edges.map((e) => (e.id === "e5" ? { ...e, targetId: "n20" } : e)) }),
  ],
  ["an edge deleted", (m) => ({ ...m, edges: m.edges.filter((e) => e.id !== "e8") })],
  ["an edge to a card still to come", (m) => ({ ...m, edges: [edge("x2", "n50", "n0"), ...m.edges] })],
  ["the card it waited for added", (m) => ({ ...m, nodes: [...m.nodes, cardAt(50, { x: 3000, y: 600 })] })],
  ["a card deleted with its edges", (m) => without(m, "n10")],
  [
    "two cards far apart moved",
    (m) => ({ ...m, nodes: replace(replace(m.nodes, "n1", { x: -500 }), "n28", { y: 900 }) }),
  ],
  ["a far card moved across cells", (m) => ({ ...m, nodes: replace(m.nodes, "n29", { x: 9000, y: -3000 }) })],
  ["a card's first edge deleted", (m) => ({ ...m, edges: m.edges.filter((e) => e.id !== "e0") })],
];

const base: Lists = {
  nodes: Array.from({ length: 30 }, (_, i) => cardAt(i)),
  edges: Array.from({ length: 29 }, (_, i) => edge(`e${i}`, `n${i}`, `n${(i * 7 + 3) % 30}`)),
  sizes: new Map(),
};

const zOf = (n: TesNode) => 1000 + n.zOrder;
const expandedAtRest = () => false;
const paramDefs: SceneInputs["paramDefs"] = [];
const regionBoxes = new Map<string, Box>();
const NO_REGIONS: TesRegion[] = [];
const probes: Box[] = [
  { x: 0, y: 0, width: 3000, height: 3000 },
  { x: 500, y: 100, width: 300, height: 200 },
  { x: 8000, y: -4000, width: 2000, height: 2000 },
];

interface Followed {
  boxes: BoxState;
  cards: CardIndexState;
  edges: EdgeState;
  scene: SceneMade;
  order: IdIndex;
  minimap: MinimapState;
}

const values: SceneInputs["values"] = { ...plainValues, getNodeColor: (n) => n.color ?? "#545454" };
// The inputs beside the lists and boxes, the same objects from one change to the next as the canvas keeps them.
const around = {
  zOf,
  regionBoxes,
  mode: "bezier",
  values,
  paramDefs,
  ...noMarks,
} as const satisfies Partial<SceneInputs>;

/** The structures for the lists, each followed from `last`. */
function follow(last: Followed, m: Lists): Followed {
  const drawn = drawnAsStored(m.edges);
  const edgeCounts = edgeCountByNodeId(m.edges);
  const boxes = followBoxes(last.boxes, { nodes: m.nodes, sizes: m.sizes, expandedAtRest, paramDefs, edgeCounts });
  const cards = followCardIndex(last.cards, { nodes: m.nodes, boxes: boxes.boxes, zOf });
  const edges = followEdges(last.edges, { drawn, boxes: boxes.boxes, regionBoxes });
  const map = boxes.boxes;
  const scene = followScene(last.scene, {
    ...around,
    nodes: m.nodes,
    drawn,
    edgeCounts,
    boxes: map,
    boxOf: (n) => map.get(n.id)!,
  });
  const order = last.order.follow(m.nodes);
  const minimap = followMinimapItems(last.minimap, {
    regions: NO_REGIONS,
    regionBoxes,
    nodes: m.nodes,
    boxes: map,
    colorOf: values.getNodeColor,
  });
  return { boxes, cards, edges, scene, order, minimap };
}

const FRESH: Followed = {
  boxes: NO_BOXES,
  cards: NO_CARD_INDEX,
  edges: NO_EDGES,
  scene: NO_SCENE,
  order: IdIndex.of([]),
  minimap: NO_MINIMAP,
};

/** The lists after the first `count` changes, each followed from the last, and made whole from copies. */
function run(count: number): { state: Followed; whole: Followed } {
  let lists = base;
  let state = follow(FRESH, lists);
  for (const [, change] of CHANGES.slice(0, count)) {
    lists = change(lists);
    state = follow(state, lists);
  }
  // Copies of the records share no cache with the followed ones.
  return { state, whole: follow(FRESH, { ...copy(lists), sizes: lists.sizes }) };
}
const cases = CHANGES.map((c, k) => [c[0], k + 1] as const);
const copy = <T>(x: T): T => JSON.parse(JSON.stringify(x)) as T;
const items = (f: Followed["cards"]["index"]) => f.items.map((i) => [i.id, i.box, i.z]);

describe("the live elements' structures followed through changes", () => {
  it.each(cases)("after %s (and the changes before it) equal fresh ones", (_, count) => {
    const { state, whole } = run(count);
    expect(new Map(state.boxes.boxes)).toEqual(new Map(whole.boxes.boxes));
    expect(items(state.cards.index)).toEqual(items(whole.cards.index));
    expect(new Map(state.edges.bounds)).toEqual(new Map(whole.edges.bounds));
    expect(items(state.edges.index)).toEqual(items(whole.edges.index));
    for (const probe of probes) {
      const ids = (list: { id: string }[]) => list.map((i) => i.id);
      expect(ids(state.cards.index.touching(probe))).toEqual(ids(whole.cards.index.touching(probe)));
      expect(ids(state.edges.index.touching(probe))).toEqual(ids(whole.edges.index.touching(probe)));
      const p = { x: probe.x + 110, y: probe.y + 40 };
      expect(ids(state.cards.index.at(p))).toEqual(ids(whole.cards.index.at(p)));
    }
  });

  it("keeps the structures a change does not reach, and makes only the changed entries", () => {
    const first = follow(FRESH, base);
    const recoloured = follow(first, CHANGES[0][1](base));
    expect(recoloured.boxes.boxes).toBe(first.boxes.boxes);
    expect(recoloured.cards.index).toBe(first.cards.index);
    expect(recoloured.edges.index).toBe(first.edges.index);
    const moved = follow(first, CHANGES[1][1](base));
    const changedBoxes = [...moved.boxes.boxes].filter(([id, b]) => first.boxes.boxes.get(id) !== b);
    expect(changedBoxes.map(([id]) => id)).toEqual(["n12"]);
    const changedBounds = [...moved.edges.bounds].filter(([id, b]) => first.edges.bounds.get(id) !== b);
    expect(changedBounds.map(([id]) => id).sort()).toEqual(
      base.edges
        .filter((e) => e.sourceId === "n12" || e.targetId === "n12")
        .map((e) => e.id)
        .sort(),
    );
  });
});

/** What a maker of parts makes, with how often it yielded. */
function drain<T>(parts: Generator<void, T>): { made: T; yields: number } {
  let yields = 0;
  for (let step = parts.next(); ; step = parts.next(), yields++) if (step.done) return { made: step.value, yields };
}

describe("the cards' and edges' structures made ahead in parts", () => {
  const nodes = Array.from({ length: 600 }, (_, i) => cardAt(i, { x: (i % 30) * 260, zOrder: i % 3 }));
  const ids = (list: { id: string }[]) => list.map((i) => i.id);

  it("give the cards' boxes and index made at once", () => {
    const inputs = { nodes, sizes: new Map([["n7", { width: 300, height: 90 }]]), expandedAtRest, paramDefs };
    const boxInputs = { ...inputs, edgeCounts: new Map([["n3", 2]]) };
    const { made, yields } = drain(cardsInParts(boxInputs, zOf));
    expect(yields).toBeGreaterThan(1);
    const boxes = followBoxes(NO_BOXES, boxInputs);
    const cards = followCardIndex(NO_CARD_INDEX, { nodes, boxes: boxes.boxes, zOf });
    expect(new Map(made.boxes.boxes)).toEqual(new Map(boxes.boxes));
    expect(items(made.cards.index)).toEqual(items(cards.index));
    for (const probe of probes) {
      expect(ids(made.cards.index.touching(probe))).toEqual(ids(cards.index.touching(probe)));
      const p = { x: probe.x + 110, y: probe.y + 40 };
      expect(ids(made.cards.index.at(p))).toEqual(ids(cards.index.at(p)));
    }
    expect(followBoxes(made.boxes, boxInputs)).toBe(made.boxes);
  });

  it("give the edges' bounds and index made at once, and followed through a move from there fresh ones", () => {
    const edges = Array.from({ length: 1500 }, (_, i) => edge(`e${i}`, `n${i % 600}`, `n${(i * 7 + 1) % 600}`));
    const boxesOf = (list: TesNode[]) =>
      followBoxes(NO_BOXES, { nodes: list, sizes: new Map(), expandedAtRest, paramDefs, edgeCounts: new Map() });
    const first = boxesOf(nodes);
    const inputs = { drawn: drawnAsStored(edges), boxes: first.boxes, regionBoxes };
    const { made: ahead, yields } = drain(edgesInParts(inputs));
    expect(yields).toBeGreaterThan(2);
    const atOnce = followEdges(NO_EDGES, inputs);
    const same = (a: EdgeState, b: EdgeState) => {
      expect(new Map(a.bounds)).toEqual(new Map(b.bounds));
      expect(items(a.index)).toEqual(items(b.index));
      for (const probe of probes) expect(ids(a.index.touching(probe))).toEqual(ids(b.index.touching(probe)));
    };
    same(ahead, atOnce);
    expect(followEdges(ahead, inputs)).toBe(ahead);
    // A card moved after the state was made: followed from it, as the edges join.
    const moved = replace(nodes, "n12", { x: 9000, y: -3000 });
    const after = followBoxes(first, {
      nodes: moved,
      sizes: new Map(),
      expandedAtRest,
      paramDefs,
      edgeCounts: new Map(),
    });
    const next = { ...inputs, boxes: after.boxes };
    same(followEdges(ahead, next), followEdges(NO_EDGES, { ...next, boxes: boxesOf(copy(moved)).boxes }));
  });

  it("once joined, follow the list to none and back the same when followed twice", () => {
    const edges = Array.from({ length: 900 }, (_, i) => edge(`e${i}`, `n${i % 600}`, `n${(i * 7 + 1) % 600}`));
    const boxInputs = (list: TesNode[]) => ({
      nodes: list,
      sizes: new Map(),
      expandedAtRest,
      paramDefs,
      edgeCounts: new Map(),
    });
    const cardsAhead = drain(cardsInParts(boxInputs(nodes), zOf)).made;
    const edgesAhead = drain(
      edgesInParts({ drawn: drawnAsStored(edges), boxes: cardsAhead.boxes.boxes, regionBoxes }),
    ).made;
    let boxes = NO_BOXES;
    let cards = NO_CARD_INDEX;
    let bounds = NO_EDGES;
    // Everything deleted, then brought back as fresh records.
    for (const [list, drawn] of [
      [nodes, edges],
      [[], []],
      [copy(nodes), copy(edges)],
    ] as [TesNode[], TesEdge[]][]) {
      const b = { ...boxInputs(list), ahead: cardsAhead };
      boxes = timedBoxes(boxes, b);
      expect(timedBoxes(boxes, b)).toBe(boxes);
      const c = { nodes: list, boxes: boxes.boxes, zOf, ahead: cardsAhead };
      cards = timedCardIndex(cards, c);
      expect(timedCardIndex(cards, c)).toBe(cards);
      const e = { drawn: drawnAsStored(drawn), boxes: boxes.boxes, regionBoxes, ahead: edgesAhead };
      bounds = timedEdges(bounds, e);
      expect(timedEdges(bounds, e)).toBe(bounds);
      expect(new Map(bounds.bounds)).toEqual(new Map(followEdges(NO_EDGES, e).bounds));
      expect(items(cards.index)).toEqual(items(followCardIndex(NO_CARD_INDEX, c).index));
    }
  });
});

describe("the boxes and edge bounds followed through a move of many cards", () => {
  // 200 cards, the first 150 of them moved (a selection dragged as one); edges among the moved ones, from
  // them to the others and among the others, one with bend points.
  const nodes = Array.from({ length: 200 }, (_, i) => cardAt(i, { x: (i % 20) * 260 }));
  const edges = Array.from({ length: 300 }, (_, i) => edge(`e${i}`, `n${i % 200}`, `n${(i * 7 + 1) % 200}`)).map(
    (e, i) => (i === 4 ? { ...e, waypoints: [{ x: 40, y: 900 }] } : e),
  );
  const shift = (list: TesNode[], dx: number, dy: number) =>
    list.map((n, i) => (i < 150 ? { ...n, x: n.x + dx, y: n.y + dy } : n));
  const MOVES: [string, (list: TesNode[]) => TesNode[]][] = [
    ["moved alike", (list) => shift(list, 37, -12)],
    ["moved alike, one retitled", (list) => replace(shift(list, 37, -12), "n3", { title: "A much longer title here" })],
    ["moved alike, one moved apart", (list) => replace(shift(list, 37, -12), "n5", { x: -900 })],
    ["moved alike, one raised", (list) => replace(shift(list, 37, -12), "n6", { zOrder: 9 })],
  ];
  const boxInputs = (list: TesNode[]) => ({ nodes: list, sizes: base.sizes, expandedAtRest, paramDefs, edgeCounts });
  const edgeCounts = edgeCountByNodeId(edges);
  const drawn = drawnAsStored(edges);

  it.each(MOVES)("%s, equal fresh ones", (_, move) => {
    const first = followBoxes(NO_BOXES, boxInputs(nodes));
    const firstEdges = followEdges(NO_EDGES, { drawn, boxes: first.boxes, regionBoxes });
    const moved = move(nodes);
    const boxes = followBoxes(first, boxInputs(moved));
    const bounds = followEdges(firstEdges, { drawn, boxes: boxes.boxes, regionBoxes });
    const fresh = followBoxes(NO_BOXES, boxInputs(copy(moved)));
    const freshEdges = followEdges(NO_EDGES, { drawn: drawnAsStored(copy(edges)), boxes: fresh.boxes, regionBoxes });
    expect(new Map(boxes.boxes)).toEqual(new Map(fresh.boxes));
    for (const [id, b] of bounds.bounds) {
      const f = freshEdges.bounds.get(id)!;
      for (const k of ["x", "y", "width", "height"] as const) expect(b[k]).toBeCloseTo(f[k], 6);
    }
    expect([...bounds.bounds.keys()]).toEqual([...freshEdges.bounds.keys()]);
    // The cards that did not move keep their boxes, and the edges among them their bounds.
    expect(boxes.boxes.get("n170")).toBe(first.boxes.get("n170"));
    expect(bounds.bounds.get("e170")).toBe(firstEdges.bounds.get("e170"));
  });
});

describe("the nodes' order and the minimap's items followed through changes", () => {
  const everyId = [...base.nodes, ...[40, 41, 42, 50].map((i) => cardAt(i))].map((n) => n.id);
  it.each(cases)("after %s (and the changes before it) equal fresh ones", (_, count) => {
    const { state, whole } = run(count);
    expect(everyId.map((id) => state.order.get(id))).toEqual(everyId.map((id) => whole.order.get(id)));
    expect(state.minimap.items).toEqual(whole.minimap.items);
  });
});

/**
 * A raster standing in for the minimap's bitmap: a pixel takes a fill when its centre lies in the filled
 * box and in the clip, both through the transform (scale and offset only).
 */
class Raster implements MinimapContext {
  readonly pixels: string[];
  fillStyle: MinimapContext["fillStyle"] = "";
  private t = { k: 1, x: 0, y: 0 };
  private clipBox: Box | null = null;
  private path: Box | null = null;
  private saved: { t: Raster["t"]; clipBox: Box | null }[] = [];
  constructor(
    readonly width: number,
    readonly height: number,
  ) {
    this.pixels = new Array<string>(width * height).fill("");
  }
  setTransform(...m: unknown[]) {
    const [k, , , , x, y] = m as number[];
    this.t = { k, x, y };
  }
  save() {
    this.saved.push({ t: this.t, clipBox: this.clipBox });
  }
  restore() {
    Object.assign(this, this.saved.pop());
  }
  beginPath() {
    this.path = null;
  }
  rect(x: number, y: number, width: number, height: number) {
    this.path = this.toPixels({ x, y, width, height });
  }
  clip() {
    this.clipBox = this.path;
  }
  fillRect(x: number, y: number, width: number, height: number) {
    this.each({ x, y, width, height }, (i) => (this.pixels[i] = String(this.fillStyle)));
  }
  clearRect(x: number, y: number, width: number, height: number) {
    this.each({ x, y, width, height }, (i) => (this.pixels[i] = ""));
  }
  private toPixels(b: Box): Box {
    const { k, x, y } = this.t;
    return { x: b.x * k + x, y: b.y * k + y, width: b.width * k, height: b.height * k };
  }
  private each(b: Box, set: (i: number) => void) {
    const p = this.toPixels(b);
    const inside = (r: Box, cx: number, cy: number) =>
      cx >= r.x && cx < r.x + r.width && cy >= r.y && cy < r.y + r.height;
    for (let py = 0; py < this.height; py++)
      for (let px = 0; px < this.width; px++)
        if (inside(p, px + 0.5, py + 0.5) && (!this.clipBox || inside(this.clipBox, px + 0.5, py + 0.5)))
          set(py * this.width + px);
  }
}

describe("the minimap's bitmap patched through changes", () => {
  const K = 0.05;
  const paint = (items: readonly MinimapItem[]) => {
    const bounds = itemsBounds(items)!;
    const raster = new Raster(Math.ceil(bounds.width * K), Math.ceil(bounds.height * K));
    raster.setTransform(K, 0, 0, K, -bounds.x * K, -bounds.y * K);
    for (const item of items) {
      raster.fillStyle = item.color;
      raster.fillRect(item.box.x, item.box.y, item.box.width, item.box.height);
    }
    return { raster, bounds };
  };

  it("shows after each change what a bitmap painted whole shows, patching the few items a change reaches", () => {
    let lists = base;
    let state = follow(FRESH, lists);
    let shown = paint(state.minimap.items);
    let patches = 0;
    for (const [name, change] of CHANGES) {
      lists = change(lists);
      const next = follow(state, lists);
      const items = next.minimap.items;
      const patch = minimapPatch(state.minimap.items, items, shown.bounds, K);
      if (patch) {
        repaintBoxes(shown.raster, { bounds: shown.bounds, k: K }, items, patch);
        patches += 1;
      } else shown = paint(items);
      // Painted whole over the same bounds as the patched bitmap.
      const whole = new Raster(shown.raster.width, shown.raster.height);
      whole.setTransform(K, 0, 0, K, -shown.bounds.x * K, -shown.bounds.y * K);
      repaintBoxes(whole, { bounds: shown.bounds, k: K }, items, [shown.bounds]);
      expect(shown.raster.pixels, name).toEqual(whole.pixels);
      state = next;
    }
    expect(patches).toBeGreaterThan(CHANGES.length / 2);
  });
});

describe("the drawn layer's scene followed through changes", () => {
  it.each(cases)("after %s (and the changes before it) equals one made whole", (_, count) => {
    const { state, whole } = run(count);
    expect(state.scene.scene).toEqual(whole.scene.scene);
  });

  it("notes what each change replaced: its boxes to paint again equal those of the two scenes compared whole", () => {
    const area = { x: -20000, y: -20000, width: 60000, height: 60000 };
    const sorted = (boxes: Box[] | null) => boxes && boxes.map((b) => JSON.stringify(b)).sort();
    // A scene object of its own carries no note: it is compared item by item.
    const unnoted = (scene: Scene): Scene => ({ cards: scene.cards, edges: scene.edges });
    let lists = base;
    let state = follow(FRESH, lists);
    for (const [name, change] of CHANGES) {
      lists = change(lists);
      const next = follow(state, lists);
      const [old, now] = [state.scene.scene, next.scene.scene];
      const noted = changedBoxes(old, now, area, 5);
      expect(sorted(noted), name).toEqual(sorted(changedBoxes(unnoted(old), unnoted(now), area, 5)));
      expect(noted === null || noted.length > 0 || old === now, name).toBe(true);
      state = next;
    }
  });

  it("makes only the cards and edges a change reaches", () => {
    const first = follow(FRESH, base);
    const remade = (a: readonly { id: string }[], b: readonly { id: string }[]) =>
      b.filter((x) => !a.includes(x)).map((x) => x.id);
    const recoloured = follow(first, CHANGES[0][1](base)).scene.scene;
    expect(remade(first.scene.scene.cards, recoloured.cards)).toEqual(["n4"]);
    expect(recoloured.edges).toBe(first.scene.scene.edges);
    const lists = CHANGES.find(([name]) => name === "a card deleted with its edges")![1](base);
    const deleted = follow(first, lists).scene.scene;
    // The deleted card's neighbours show one edge fewer; no other card or edge is made again.
    const neighbours = base.edges
      .filter((e) => e.sourceId === "n10" || e.targetId === "n10")
      .map((e) => (e.sourceId === "n10" ? e.targetId : e.sourceId));
    expect(remade(first.scene.scene.cards, deleted.cards).sort()).toEqual([...new Set(neighbours)].sort());
    expect(remade(first.scene.scene.edges, deleted.edges)).toEqual([]);
  });
});
