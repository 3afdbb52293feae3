import { describe, expect, it } from "vitest";
import { pathCommands } from "./compactPainter";
import { grow, LAYER_MARGIN, needsRepaint, viewBox, type Painted, type Scene, type View } from "./compactScene";
import { mountArea, stepMounted } from "./liveElements";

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

describe("the mount area and its steps", () => {
  it("keeps the area while the view stays inside it and renews it when the view leaves or shrinks far", () => {
    const full = { ...view, zoom: 1 };
    const area = mountArea(null, full);
    expect(mountArea(area, { ...full, x: full.x - 20 })).toBe(area);
    expect(mountArea(area, { ...full, x: full.x - 400 })).not.toBe(area);
    expect(mountArea(area, { ...full, zoom: 2, x: full.x * 2 })).not.toBe(area);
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
