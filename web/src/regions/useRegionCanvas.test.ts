import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { TesNode, TesRegion } from "../api/types";
import { deriveItemSets, keepUnchanged, type ItemSets } from "../store/itemSets";
import { makeNode, makeRegion } from "../test/memoryGraphApi";
import { useRegionCanvas, type RegionCanvasInputs } from "./useRegionCanvas";

const inside = makeNode("in", { x: 50, y: 50 });
const outside = makeNode("out", { x: 900, y: 50 });
const region = makeRegion("r", { x: 0, y: 0, width: 400, height: 300 });

/** The canvas's inputs as the graph store hands them on: flag sets kept while their members stay. */
function recordsOver() {
  let sets: ItemSets | null = null;
  return (nodes: TesNode[], regions: TesRegion[]): RegionCanvasInputs => {
    const next = deriveItemSets(nodes, regions);
    sets = sets ? keepUnchanged(sets, next) : next;
    return {
      nodes,
      regions,
      edges: [],
      lockedRegionIds: sets.lockedRegionIds,
      minimizedRegionIds: sets.minimizedRegionIds,
    };
  };
}

describe("the region work across renders", () => {
  it("a member set lasts while cards move and is taken anew when the lock comes back from outside", () => {
    const records = recordsOver();
    const { result, rerender } = renderHook((i: RegionCanvasInputs) => useRegionCanvas(i), {
      initialProps: records([inside, outside], [region]),
    });
    act(() => result.current.actions.onLock("r", true));
    const locked = { ...region, isLocked: true };
    rerender(records([inside, outside], [locked]));
    expect(result.current.work.members.get("r")).toEqual(new Set(["in"]));

    // The member set is what the lock held, not what lies inside now.
    const movedOut = { ...inside, x: 5000 };
    const movedIn = { ...outside, x: 100 };
    rerender(records([movedOut, movedIn], [locked]));
    rerender(records([movedOut, movedIn], [locked]));
    expect(result.current.work.members.get("r")).toEqual(new Set(["in"]));

    // An undo of the lock drops the set; its redo takes it from the cards' places then.
    rerender(records([movedOut, movedIn], [region]));
    expect(result.current.work.members.has("r")).toBe(false);
    rerender(records([movedOut, movedIn], [locked]));
    expect(result.current.work.members.get("r")).toEqual(new Set(["out"]));
  });

  it("a deleted card leaves the sets for good; a minimised region hides the cards inside", () => {
    const records = recordsOver();
    const loaded = { ...region, isLocked: true };
    const { result, rerender } = renderHook((i: RegionCanvasInputs) => useRegionCanvas(i), {
      initialProps: records([inside, outside], [loaded]),
    });
    expect(result.current.work.members.get("r")).toEqual(new Set(["in"]));
    rerender(records([outside], [loaded]));
    expect(result.current.work.members.get("r")).toEqual(new Set());
    rerender(records([inside, outside], [loaded]));
    expect(result.current.work.members.get("r")).toEqual(new Set());

    rerender(records([inside, outside], [{ ...region, isMinimized: true }]));
    expect(result.current.work.members.has("r")).toBe(false);
    expect(result.current.hiddenIds).toEqual(new Set(["in"]));
    rerender(records([inside, outside], [region]));
    expect(result.current.hiddenIds).toEqual(new Set());
  });
});
