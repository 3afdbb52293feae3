import { describe, expect, it } from "vitest";
import { cardBatches, pathCommands } from "./compactPainter";
import {
  changedBoxes,
  cssMove,
  grow,
  LAYER_MARGIN,
  layerPlacement,
  needsRepaint,
  repaintNeed,
  sceneWithin,
  viewBox,
  type Painted,
  type Scene,
  type SceneCard,
  type SceneEdge,
  type View,
} from "./compactScene";
import type { Box } from "./spatialIndex";
import { keepArea, mountArea, nextBudget, stepMounted } from "./liveElements";

const view: View = { x: -100, y: -50, zoom: 0.15, width: 1400, height: 900 };
const scene: Scene = { cards: [], edges: [] };

function paintedFor(v: View, s: Scene = scene, ratio = 1): Painted {
  return { scene: s, zoom: v.zoom, pixelRatio: ratio, area: grow(viewBox(v), LAYER_MARGIN) };
}

describe("the drawn layer's repaint rule", () => {
  const painted = paintedFor(view);
  it.each<[string, Scene, View, number, boolean]>([
    ["nothing painted yet", scene, view, 1, true],
    ["the same scene and view", scene, view, 1, false],
    ["a pan inside the painted margin", scene, { ...view, x: view.x + 300, y: view.y - 200 }, 1, false],
    ["a pan that leaves the painted area", scene, { ...view, x: view.x - 800 }, 1, true],
    ["a zoom step", scene, { ...view, zoom: 0.16 }, 1, true],
    ["another pixel ratio", scene, view, 2, true],
    ["a new scene (a card, its marks, a colour)", { cards: [], edges: [] }, view, 1, true],
  ])("%s", (name, s, v, ratio, want) => {
    expect(needsRepaint(name === "nothing painted yet" ? null : painted, s, v, ratio)).toBe(want);
  });
});

describe("when the drawn layer repaints", () => {
  const painted = paintedFor(view);
  it.each<[string, Scene, View, number, "now" | "rest" | "none"]>([
    ["a pan inside the painted margin", scene, { ...view, x: view.x + 300 }, 1, "none"],
    ["a wheel step in, the view inside the area", scene, { ...view, zoom: 0.17 }, 1, "rest"],
    ["a wheel step out that the margin still holds", scene, { ...view, zoom: 0.14 }, 1, "rest"],
    ["a zoom out past the painted area", scene, { ...view, zoom: 0.09 }, 1, "now"],
    ["a zoom in far beyond the painted zoom", scene, { ...view, zoom: 0.35 }, 1, "now"],
    ["a new scene during a zoom", { cards: [], edges: [] }, { ...view, zoom: 0.17 }, 1, "now"],
    ["another pixel ratio", scene, view, 2, "now"],
  ])("%s", (_, s, v, ratio, want) => {
    expect(repaintNeed(painted, s, v, ratio)).toBe(want);
  });

  it.each<[string, Scene, View, "now" | "none"]>([
    ["a zoom in far beyond the painted zoom", scene, { ...view, zoom: 0.6 }, "none"],
    ["a pan that leaves the painted area", scene, { ...view, x: view.x - 800 }, "now"],
    ["a new scene", { cards: [], edges: [] }, view, "now"],
  ])("as a stand-in for the full cards: %s", (_, s, v, want) => {
    expect(repaintNeed(painted, s, v, 1, true)).toBe(want);
  });
});

describe("the drawn layer on screen", () => {
  /** Where a canvas point lies on the pane in a view. */
  const onPane = (v: View, p: { x: number; y: number }) => ({ x: p.x * v.zoom + v.x, y: p.y * v.zoom + v.y });
  /** Where the layer's canvas, placed for the view, shows a canvas point: a bitmap pixel a CSS pixel over the ratio. */
  const fromLayer = (painted: Painted, v: View, p: { x: number; y: number }) => {
    const at = layerPlacement(painted, v);
    return {
      x: at.x + (p.x - painted.area.x) * painted.zoom * at.scale,
      y: at.y + (p.y - painted.area.y) * painted.zoom * at.scale,
    };
  };
  const points = [
    { x: 0, y: 0 },
    { x: 3210.5, y: -870.25 },
    { x: -1500, y: 4400 },
  ];
  it.each<[string, View]>([
    ["the painted view", view],
    ["a pan", { ...view, x: view.x + 317.5, y: view.y - 42 }],
    [
      "a wheel step in about a point",
      { ...view, zoom: 0.18, x: 700 - (700 - view.x) * 1.2, y: 400 - (400 - view.y) * 1.2 },
    ],
    ["a zoom out and a pan", { ...view, zoom: 0.1, x: 250, y: -10 }],
  ])("placed for %s, the layer shows every point where the view shows it", (_, v) => {
    for (const ratio of [1, 2]) {
      const painted = paintedFor(view, scene, ratio);
      for (const p of points) {
        const got = fromLayer(painted, v, p);
        const want = onPane(v, p);
        // At the painted zoom the corner lies on the nearest device pixel.
        const within = v.zoom === view.zoom ? 0.5 / ratio + 1e-9 : 1e-6;
        expect(Math.abs(got.x - want.x)).toBeLessThanOrEqual(within);
        expect(Math.abs(got.y - want.y)).toBeLessThanOrEqual(within);
        if (v.zoom === view.zoom) {
          const at = layerPlacement(painted, v);
          for (const c of [at.x, at.y]) expect(Math.abs(c * ratio - Math.round(c * ratio))).toBeLessThan(1e-9);
        }
      }
    }
  });

  it("writes the move as a translate before the scale", () => {
    expect(cssMove({ x: 4, y: -2.5, scale: 2 })).toBe("translate(4px, -2.5px) scale(2)");
  });
});

function card(id: string, x: number, y: number, extra: Partial<SceneCard> = {}): SceneCard {
  return {
    id,
    box: { x, y, width: 200, height: 80 },
    z: 1000,
    look: "standard",
    stripe: "#545454",
    titleWidth: 60,
    detailBars: [],
    selected: false,
    dimmed: false,
    rings: [],
    ...extra,
  };
}

describe("cards painted in runs that do not overlap", () => {
  const area = { x: -1000, y: -1000, width: 5000, height: 5000 };
  const ids = (batches: SceneCard[][]) => batches.map((b) => b.map((c) => c.id));
  it.each<[string, SceneCard[], string[][]]>([
    ["cards apart share one run", [card("a", 0, 0), card("b", 260, 0), card("c", 0, 140)], [["a", "b", "c"]]],
    [
      "a card over an earlier one starts a new run, so it is painted above it",
      [card("a", 0, 0), card("b", 260, 0), card("c", 100, 40), card("d", 520, 0)],
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    [
      "a selected card's ring counts as part of it",
      [card("a", 0, 0), card("b", 202, 0, { selected: true })],
      [["a"], ["b"]],
    ],
    ["cards outside the area are left out", [card("a", 0, 0), card("far", 9000, 0)], [["a"]]],
  ])("%s", (_, cards, want) => {
    expect(ids(cardBatches(cards, area, 1))).toEqual(want);
  });
});

function edgeBetween(id: string, a: SceneCard, b: SceneCard): SceneEdge {
  const x = a.box.x + a.box.width;
  const y = a.box.y + 40;
  return {
    id,
    path: `M ${x},${y} L ${b.box.x},${y}`,
    color: "#888888",
    width: 1.5,
    dash: undefined,
    arrow: null,
    opacity: 1,
    glow: false,
    bounds: { x: x - 40, y: y - 40, width: b.box.x - x + 80, height: 80 },
    label: { box: { x: (x + b.box.x) / 2 - 5, y: y - 3, width: 10, height: 6 }, lines: [] },
  };
}

describe("a few changed cards and edges painted again where they are", () => {
  const row = Array.from({ length: 80 }, (_, i) => card(`c${i}`, i * 260, 0));
  const links = row.slice(1).map((c, i) => edgeBetween(`e${i}`, row[i], c));
  const base: Scene = { cards: row, edges: links };
  const area = { x: -1000, y: -1000, width: 24000, height: 2000 };
  const recoloured = { ...row[3], stripe: "#e5534b" };

  it.each<[string, Scene, Box[] | null]>([
    ["nothing changed", { cards: [...row], edges: [...links] }, []],
    [
      "a recoloured card: its place with room for rings",
      { cards: row.map((c) => (c === row[3] ? recoloured : c)), edges: links },
      [grow(row[3].box, 0, 10)],
    ],
    [
      "a new card and its new edge",
      { cards: [...row, card("new", 100, 300)], edges: [...links, edgeBetween("enew", row[0], card("x", 300, 0))] },
      [grow({ x: 100, y: 300, width: 200, height: 80 }, 0, 10), edgeBetween("enew", row[0], card("x", 300, 0)).bounds],
    ],
    [
      "a deleted card and its edges: where they were",
      { cards: row.filter((c) => c !== row[5]), edges: links.filter((e) => e !== links[4] && e !== links[5]) },
      [grow(row[5].box, 0, 10), links[4].bounds, links[5].bounds],
    ],
    ["a change outside the painted area paints nothing", { cards: [...row, card("far", 40000, 0)], edges: links }, []],
    ["every card changed: a whole repaint", { cards: row.map((c) => ({ ...c })), edges: links }, null],
  ])("%s", (_, next, want) => {
    const got = changedBoxes(base, next, area, 10);
    if (want === null) expect(got).toBeNull();
    else expect(got).toEqual(expect.arrayContaining(want));
    if (want !== null) expect(got).toHaveLength(want.length);
  });

  it("a change covering much of the painted area repaints all", () => {
    const big = { ...row[0], box: { x: 0, y: 0, width: 20000, height: 1000 } };
    expect(changedBoxes(base, { cards: [big, ...row.slice(1)], edges: links }, area, 10)).toBeNull();
  });

  it("repaints every card and edge that reaches a changed place, in painting order", () => {
    const part = sceneWithin(base, [grow(row[3].box, 0, 10)]);
    expect(part.cards.map((c) => c.id)).toEqual(["c3"]);
    expect(part.edges.map((e) => e.id)).toEqual(["e2", "e3"]);
    const wide = sceneWithin(base, [{ x: 250, y: 0, width: 600, height: 10 }]);
    expect(wide.cards.map((c) => c.id)).toEqual(["c1", "c2", "c3"]);
  });
});

describe("the mount area and its steps", () => {
  it("keeps the area while the view stays inside it and renews it when the view leaves or shrinks far", () => {
    const full = { ...view, zoom: 1 };
    const area = mountArea(null, full);
    expect(mountArea(area, { ...full, x: full.x - 20 })).toBe(area);
    expect(mountArea(area, { ...full, x: full.x - 400 })).not.toBe(area);
    expect(mountArea(area, { ...full, zoom: 2, x: full.x * 2 })).not.toBe(area);
  });

  it("keeps mounted elements that may stay and drops the rest", () => {
    const mounted = new Set(["a", "near", "far"]);
    const step = stepMounted(mounted, new Set(["a", "b"]), 10, () => 0, new Set(["near"]));
    expect([...step.mounted].sort()).toEqual(["a", "b", "near"]);
    expect(step.settled).toBe(true);
    const full = { ...view, zoom: 1 };
    const keep = keepArea(full);
    const mount = mountArea(null, full);
    expect(keep.width).toBeGreaterThan(mount.width);
    expect(keep.x).toBeLessThan(mount.x);
  });

  it.each([
    [16, 60, 120],
    [40, 60, 60],
    [80, 60, 30],
    [80, 30, 24],
    [10, 200, 240],
  ])("after a %d ms frame a budget of %d becomes %d", (ms, budget, want) => {
    expect(nextBudget(budget, ms)).toBe(want);
  });

  it("drops what is no longer wanted at once and adds the nearest wanted ones a budget at a time", () => {
    const mounted = new Set(["a", "b", "gone"]);
    const wanted = new Set(["a", "b", "far", "near", "mid"]);
    const where: Record<string, number> = { far: 9, near: 1, mid: 5 };
    const step = stepMounted(mounted, wanted, 2, (id) => where[id] ?? 0);
    expect([...step.mounted].sort()).toEqual(["a", "b", "mid", "near"]);
    expect(step.settled).toBe(false);
    const done = stepMounted(step.mounted, wanted, 2, (id) => where[id] ?? 0);
    expect(done.settled).toBe(true);
    expect(stepMounted(done.mounted, wanted, 2, () => 0).mounted).toBe(done.mounted);
  });

  it("with a leave budget drops the farthest stale ids first, a budget at a time, while wanted ones still join", () => {
    const where: Record<string, number> = { a: 1, b: 4, c: 9, d: 2, keep: 7, new: 3 };
    const at = (id: string) => where[id];
    const wanted = new Set(["keep", "new"]);
    const first = stepMounted(new Set(["a", "b", "c", "d", "keep"]), wanted, 5, at, wanted, 2);
    expect([...first.mounted].sort()).toEqual(["a", "d", "keep", "new"]);
    expect(first.settled).toBe(false);
    const second = stepMounted(first.mounted, wanted, 5, at, wanted, 2);
    expect([...second.mounted].sort()).toEqual(["keep", "new"]);
    expect(second.settled).toBe(true);
  });
});

describe("path commands", () => {
  it.each([
    ["M 0,0 C 10,0 20,5 30,5", [0, 0, 0, 2, 10, 0, 20, 5, 30, 5]],
    ["M1 2L3 4 5 6", [0, 1, 2, 1, 3, 4, 1, 5, 6]],
    ["M 0,0 Q 5,-1e2 10,.5 Z", [0, 0, 0, 3, 5, -100, 10, 0.5, 4]],
    ["M 0 0 L -3.5 2 Z", [0, 0, 0, 1, -3.5, 2, 4]],
  ])("reads %s", (d, want) => {
    expect(pathCommands(d)).toEqual(want);
  });
});
