import { describe, expect, it } from "vitest";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { layeredLayout } from "./layeredLayout";
import { avoidLockedRegions } from "./lockedRegions";

const nodes = (...ids: string[]) => ids.map((id) => makeNode(id, { x: 777, y: 777 }));
const tops = (list: { x: number; y: number }[]) => list.map((p) => [p.x, p.y]);

describe("layered layout", () => {
  it.each([
    [
      "TB",
      [
        [0, 0],
        [260, 0],
        [520, 0],
      ],
    ],
    [
      "LR",
      [
        [0, 0],
        [0, 140],
        [0, 280],
      ],
    ],
  ] as const)("nodes without edges, %s, form one rank 60 apart", async (direction, want) => {
    expect(tops(await layeredLayout(nodes("a", "b", "c"), [], direction))).toEqual(want);
  });

  it("a chain puts each rank 180 below the last", async () => {
    const chain = [makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")];
    const placed = await layeredLayout(nodes("a", "b", "c"), chain);
    expect(placed.map((p) => p.y)).toEqual([0, 180, 360]);
  });

  it("a cycle gets two ranks; a repeated edge lays out like one; unknown ends are left out", async () => {
    const cycle = await layeredLayout(nodes("a", "b"), [makeEdge("ab", "a", "b"), makeEdge("ba", "b", "a")]);
    expect(new Set(cycle.map((p) => p.y)).size).toBe(2);
    const once = await layeredLayout(nodes("a", "b"), [makeEdge("ab", "a", "b")]);
    const twice = await layeredLayout(nodes("a", "b"), [
      makeEdge("ab", "a", "b"),
      makeEdge("ab2", "a", "b"),
      makeEdge("ax", "a", "x"),
    ]);
    expect(twice).toEqual(once);
  });
});

describe("locked regions", () => {
  const region = makeRegion("lock", { x: 0, y: 0, width: 400, height: 300 });

  it("a node inside stays; a node landing inside goes 24 below; others keep the layout", () => {
    const list = [
      makeNode("in", { x: 50, y: 50, width: 600, height: 100 }),
      makeNode("lands", { x: 900, y: 900 }),
      makeNode("free", { x: 900, y: 900 }),
    ];
    const laid = [
      { id: "in", x: 500, y: 500 },
      { id: "lands", x: 250, y: 250 },
      { id: "free", x: 500, y: 0 },
    ];
    expect(avoidLockedRegions(list, laid, [region])).toEqual([
      { id: "in", x: 50, y: 50 },
      { id: "lands", x: 250, y: 324 },
      { id: "free", x: 500, y: 0 },
    ]);
  });

  it("the first locked region in the list wins, and nothing is checked after", () => {
    const below = makeRegion("below", { x: 0, y: 310, width: 400, height: 300 });
    const other = makeRegion("other", { x: 200, y: 200, width: 200, height: 200 });
    const moved = avoidLockedRegions(
      [makeNode("n", { x: 900, y: 900 })],
      [{ id: "n", x: 250, y: 250 }],
      [other, region, below],
    );
    expect(moved).toEqual([{ id: "n", x: 250, y: 424 }]);
  });
});
