import { describe, expect, it } from "vitest";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { carriedPlaces, carriedSet, planDrop, REGION_TYPE, type DropInput } from "./regionDrag";

const outer = makeRegion("outer", { x: 0, y: 0, width: 1000, height: 800 });
const inner = makeRegion("inner", { x: 100, y: 100, width: 400, height: 300 });
const a = makeNode("a", { x: 150, y: 150, isPinned: true });
const b = makeNode("b", { x: 700, y: 600 });
const stray = makeNode("stray", { x: 3000, y: 0 });
const nodes = [a, b, stray];
const regions = [outer, inner];
const stored = {
  nodes: new Map(nodes.map((n) => [n.id, n])),
  regions: new Map(regions.map((r) => [r.id, r])),
};
const edges = [
  makeEdge("ab", "a", "b", { waypoints: [{ x: 10, y: 20 }] }),
  makeEdge("plain", "a", "b"),
  makeEdge("out", "a", "stray", { waypoints: [{ x: 0, y: 0 }] }),
];

function input(over: Partial<DropInput>): DropInput {
  return {
    dragged: [],
    carried: new Map(),
    stored,
    edges,
    state: { nodes, regions, locked: new Set(["outer"]), minimized: new Set() },
    work: { members: new Map([["outer", new Set(["a", "b", "inner"])]]), hidden: new Map() },
    ...over,
  };
}

describe("dropping a locked region", () => {
  const carried = new Map([["outer", carriedSet("outer", nodes, regions)]]);
  const dragged = [
    { id: "outer", type: REGION_TYPE, position: { x: 50, y: -20 } },
    { id: "stray", type: "tesNode", position: { x: 3100, y: 40 } },
  ];

  it("moves what it carries by its offset in one list, pinned cards too; the unrelated card goes back", () => {
    const plan = planDrop(input({ dragged, carried }));
    const byId = <T extends { id: string }>(list: T[]) => [...list].sort((p, q) => p.id.localeCompare(q.id));
    expect(byId(plan.positions)).toEqual([
      { id: "a", x: 200, y: 130 },
      { id: "b", x: 750, y: 580 },
    ]);
    expect(byId(plan.regionMoves)).toEqual([
      { id: "inner", x: 150, y: 80 },
      { id: "outer", x: 50, y: -20 },
    ]);
    expect(plan.goBack).toEqual(new Map([["stray", { x: 3000, y: 0 }]]));
    expect(plan.snapBackIds).toEqual(["stray"]);
    expect(plan.draggedCardIds).toEqual([]);
  });

  it("shifts the waypoints of edges carried whole, once each", () => {
    expect(planDrop(input({ dragged, carried })).waypointMoves).toEqual([{ id: "ab", waypoints: [{ x: 60, y: 0 }] }]);
  });

  it("draws the carried items at their offset during the drag", () => {
    const { places, offset } = carriedPlaces(dragged, carried, stored);
    expect(places.get("a")).toEqual({ x: 200, y: 130 });
    expect(places.get("inner")).toEqual({ x: 150, y: 80 });
    expect(offset).toEqual({ dx: 50, dy: -20, memberIds: new Set(["a", "b", "inner"]) });
  });
});

describe("dropping without a locked region", () => {
  it("stores the dragged cards and regions where they fell and re-files them", () => {
    const plan = planDrop(
      input({
        dragged: [
          { id: "inner", type: REGION_TYPE, position: { x: 2000, y: 2000 } },
          { id: "a", type: "tesNode", position: { x: 5000, y: 5000 } },
        ],
      }),
    );
    expect(plan.regionMoves).toEqual([{ id: "inner", x: 2000, y: 2000 }]);
    expect(plan.positions).toEqual([{ id: "a", x: 5000, y: 5000 }]);
    expect(plan.draggedCardIds).toEqual(["a"]);
    expect(plan.goBack.size).toBe(0);
    expect(plan.work.members.get("outer")).toEqual(new Set(["b"]));
  });
});
