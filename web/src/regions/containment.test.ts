import { describe, expect, it } from "vitest";
import { regionContains, type NodeBox, type RegionRect } from "./containment";

const region = (id: string, x: number, y: number, width: number, height: number): RegionRect => ({
  id,
  x,
  y,
  width,
  height,
});
const node = (x: number, y: number, width: number | null = null, height: number | null = null): NodeBox => ({
  id: "n",
  x,
  y,
  width,
  height,
  kind: "standard",
});

describe("regionContains", () => {
  const r = region("r", 0, 0, 400, 300);
  it.each([
    ["centre on the right border (unsized box 200 x 80)", node(300, 0), true],
    ["centre just past the right border", node(300.5, 0), false],
    ["centre on the bottom border", node(0, 260), true],
    ["stored size moves the centre inside", node(-100, -100, 300, 300), true],
    ["stored size moves the centre outside", node(250, 0, 400, 80), false],
    ["a video without size counts as 200 x 80", { ...node(300, 0), kind: "video" }, true],
  ])("node: %s", (_, item, expected) => {
    expect(regionContains(r, item)).toBe(expected);
  });

  it("uses a given position instead of the node's own", () => {
    expect(regionContains(r, node(1000, 1000), { x: 0, y: 0 })).toBe(true);
    expect(regionContains(r, node(0, 0), { x: 1000, y: 0 })).toBe(false);
  });

  it.each([
    ["itself", region("r", 0, 0, 400, 300), false],
    ["exactly half covered by a larger one", region("a", 300, 0, 200, 100), true],
    ["just under half covered", region("a", 300.5, 0, 200, 100), false],
    ["equal area", region("a", 0, 0, 300, 400), false],
    ["zero area", region("a", 10, 10, 0, 50), false],
    ["fully inside", region("a", 10, 10, 50, 50), true],
    ["touching edge only", region("a", 400, 0, 10, 10), false],
  ])("region: %s", (_, item, expected) => {
    expect(regionContains(r, item)).toBe(expected);
  });
});
