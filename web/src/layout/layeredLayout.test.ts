import { describe, expect, it } from "vitest";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { layeredCentres } from "./layeredEngine";
import { LayoutCancelled, layeredLayout } from "./layeredLayout";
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

  it("a chain puts each rank 180 below the last, or 300 to the right of it", async () => {
    const chain = [makeEdge("ab", "a", "b"), makeEdge("bc", "b", "c")];
    const placed = await layeredLayout(nodes("a", "b", "c"), chain);
    expect(placed.map((p) => p.y)).toEqual([0, 180, 360]);
    const across = await layeredLayout(nodes("a", "b", "c"), chain, "LR");
    expect(tops(across)).toEqual([
      [0, 0],
      [300, 0],
      [600, 0],
    ]);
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

describe("layered layout at scale", () => {
  // A grid joined to its right and lower neighbours, with long edges further on: no cycle.
  function grid(count: number, columns: number) {
    const s: number[] = [];
    const t: number[] = [];
    const join = (a: number, b: number) => {
      s.push(a);
      t.push(b);
    };
    for (let i = 0; i < count; i++) {
      if ((i + 1) % columns !== 0) join(i, i + 1);
      if (i + columns < count) join(i, i + columns);
      if (i % 17 === 0 && i * 3 + 5 < count) join(i, i * 3 + 5);
    }
    return { count, sources: Int32Array.from(s), targets: Int32Array.from(t) };
  }

  it.each(["TB", "LR"] as const)("%s: every edge runs down the ranks, and no two boxes overlap", (direction) => {
    const g = { ...grid(400, 20), direction };
    const c = layeredCentres(g);
    const along = direction === "TB" ? 1 : 0;
    const across = 1 - along;
    const gap = direction === "TB" ? 260 : 140;
    for (let i = 0; i < g.sources.length; i++) {
      expect(c[2 * g.targets[i] + along]).toBeGreaterThan(c[2 * g.sources[i] + along]);
    }
    const byRank = new Map<number, number[]>();
    for (let v = 0; v < g.count; v++) {
      const list = byRank.get(c[2 * v + along]) ?? [];
      list.push(c[2 * v + across]);
      byRank.set(c[2 * v + along], list);
    }
    for (const list of byRank.values()) {
      list.sort((x, y) => x - y);
      for (let i = 1; i < list.length; i++) expect(list[i] - list[i - 1]).toBeGreaterThanOrEqual(gap - 1e-6);
    }
    let least = [Infinity, Infinity];
    for (let v = 0; v < g.count; v++) least = [Math.min(least[0], c[2 * v]), Math.min(least[1], c[2 * v + 1])];
    expect(least).toEqual([100, 40]);
  });

  it("orders a rank so that edges do not cross when they need not", () => {
    // a → d and b → c: c goes below a's neighbour d's other side.
    const c = layeredCentres({
      count: 4,
      sources: Int32Array.from([0, 1]),
      targets: Int32Array.from([3, 2]),
      direction: "TB",
    });
    expect(c[0] < c[2]).toBe(c[6] < c[4]);
  });

  it("reports progress up to the whole, and a cancelled run rejects without an answer", async () => {
    const seen: number[] = [];
    await layeredLayout(nodes("a", "b", "c"), [makeEdge("ab", "a", "b")], "TB", { onProgress: (d) => seen.push(d) });
    expect(seen.at(-1)).toBe(1);
    expect(seen).toEqual([...seen].sort((x, y) => x - y));
    const abort = new AbortController();
    abort.abort();
    await expect(layeredLayout(nodes("a"), [], "TB", { signal: abort.signal })).rejects.toBeInstanceOf(LayoutCancelled);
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
