import { describe, expect, it } from "vitest";
import { makeNode, makeRegion } from "../test/memoryGraphApi";
import { hidesNode, regionDescendants, regionNesting, regionZIndices } from "./geometry";
import { capturedIds, followFlags, NO_WORK } from "./regionWork";
import { carriedSet } from "./regionDrag";

const outer = makeRegion("outer", { x: 0, y: 0, width: 1000, height: 800 });
const inner = makeRegion("inner", { x: 100, y: 100, width: 400, height: 300 });

describe("nesting", () => {
  it.each([
    ["a node in two nested regions belongs to the inner one", makeNode("n", { x: 150, y: 150 }), "inner"],
    ["a node only in the outer one", makeNode("n", { x: 700, y: 600 }), "outer"],
    ["a node outside both", makeNode("n", { x: 2000, y: 0 }), null],
    ["stored size moves the centre out of the inner one", makeNode("n", { x: 350, y: 150, width: 400 }), "outer"],
  ])("%s", (_, node, parent) => {
    expect(regionNesting([node], [outer, inner]).parentOf.get("n")).toBe(parent);
  });

  it("regions nest in the smallest larger region; equal areas never nest; ties go to the first", () => {
    const half = makeRegion("half", { x: 900, y: 0, width: 200, height: 100 }); // 50 % inside outer
    const twinA = makeRegion("twinA", { x: 2000, y: 0, width: 100, height: 100 });
    const twinB = makeRegion("twinB", { x: 2000, y: 0, width: 100, height: 100 });
    const bigA = makeRegion("bigA", { x: 3000, y: 0, width: 500, height: 500 });
    const bigB = makeRegion("bigB", { x: 3000, y: 0, width: 500, height: 500 });
    const small = makeRegion("small", { x: 3100, y: 100, width: 50, height: 50 });
    const { parentOf, childrenOf } = regionNesting(
      [makeNode("n", { x: 150, y: 150 })],
      [outer, inner, half, twinA, twinB, bigA, bigB, small],
    );
    expect(parentOf.get("inner")).toBe("outer");
    expect(parentOf.get("half")).toBe("outer");
    expect(parentOf.get("twinA")).toBeNull();
    expect(parentOf.get("twinB")).toBeNull();
    expect(parentOf.get("small")).toBe("bigA");
    expect(childrenOf.get("outer")).toEqual(["inner", "half"]);
    expect(childrenOf.get("inner")).toEqual(["n"]);
  });

  it("descendants go through inner regions, nodes before regions", () => {
    const nodes = [makeNode("a", { x: 150, y: 150 }), makeNode("b", { x: 700, y: 600 })];
    const nesting = regionNesting(nodes, [outer, inner]);
    expect([...regionDescendants("outer", nesting, new Set(["outer", "inner"]))].sort()).toEqual(["a", "b", "inner"]);
    expect([...regionDescendants("inner", nesting, new Set(["outer", "inner"]))]).toEqual(["a"]);
  });
});

describe("captured and carried", () => {
  const node = makeNode("n", { x: 150, y: 150 });
  const nesting = regionNesting([node], [outer, inner]);
  it.each([
    ["the inner one locked: captured", ["inner"], [], true],
    ["only the outer one locked: not captured", ["outer"], [], false],
    ["the inner one locked but minimised: not captured", ["inner"], ["inner"], false],
  ])("%s", (_, locked, minimized, want) => {
    expect(capturedIds(nesting, new Set(locked), new Set(minimized)).has("n")).toBe(want);
  });

  it("a locked outer region carries the node through the unlocked inner one", () => {
    expect(carriedSet("outer", [node], [outer, inner])).toEqual(new Set(["inner", "n"]));
    // The member set of the outer one holds it too, but the nesting decides what is carried.
    const work = followFlags(
      NO_WORK,
      { prevLocked: new Set(), locked: new Set(["outer"]), prevMinimized: new Set(), minimized: new Set() },
      { nodes: [node], regions: [outer, inner] },
    );
    expect(work.members.get("outer")).toEqual(new Set(["n", "inner"]));
  });
});

describe("the 75 % rule", () => {
  // Body from y 128 to 400 (the header is 28 high).
  const r = makeRegion("r", { x: 0, y: 100, width: 400, height: 300 });
  it.each([
    ["a box starting 20 above the body (60 of 80 rows)", { x: 0, y: 108 }, true],
    ["a box starting 21 above the body (59 rows)", { x: 0, y: 107 }, false],
    [
      "a box at the top edge, 52 rows in the body, whatever its stored size",
      { x: 0, y: 100, width: 400, height: 300 },
      false,
    ],
    ["a box 50 units over the right border (150 of 200 columns)", { x: 250, y: 200 }, true],
    ["a box 51 units over the right border", { x: 251, y: 200 }, false],
  ])("%s", (_, at, want) => {
    expect(hidesNode(r, at)).toBe(want);
  });

  it("ignores the stored size: a 400 x 300 node whose top-left 200 x 80 lies in the body is hidden", () => {
    const big = makeNode("big", { x: 150, y: 300, width: 400, height: 300 });
    expect(hidesNode(r, big)).toBe(true);
  });
});

describe("stacking", () => {
  it("orders by zOrder, then the larger area first, then the selected one last", () => {
    const regions = [
      makeRegion("small", { zOrder: 0, width: 100, height: 100 }),
      makeRegion("large", { zOrder: 0, width: 500, height: 500 }),
      makeRegion("top", { zOrder: 3, width: 10, height: 10 }),
      makeRegion("back", { zOrder: -1, width: 10, height: 10 }),
      makeRegion("twin1", { zOrder: 1, width: 50, height: 50 }),
      makeRegion("twin2", { zOrder: 1, width: 50, height: 50 }),
    ];
    const z = regionZIndices(regions, "twin1");
    expect(Object.fromEntries(z)).toEqual({ back: -6, large: -5, small: -4, twin2: -3, twin1: -2, top: -1 });
    expect(regionZIndices(regions, null).get("twin1")).toBe(-3);
  });
});
