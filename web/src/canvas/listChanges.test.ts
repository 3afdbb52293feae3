import { describe, expect, it } from "vitest";
import { changedSpan, LayeredMap } from "./listChanges";

describe("a map made from another by changes", () => {
  it.each([
    ["a few changes lie over the base", 5],
    ["many changes make the map whole again", 400],
  ])("%s and read as a plain map with the same changes", (_, steps) => {
    const plain = new Map(Array.from({ length: 200 }, (_, i) => [`k${i}`, i]));
    let layered: ReadonlyMap<string, number> = new Map(plain);
    // A fixed walk of sets, new keys and removals.
    for (let s = 0; s < steps; s++) {
      const key = `k${(s * 37) % 260}`;
      const value = s % 3 === 0 ? undefined : 1000 + s;
      if (value === undefined) plain.delete(key);
      else plain.set(key, value);
      layered = LayeredMap.changed(layered, new Map([[key, value]]));
    }
    expect(layered.size).toBe(plain.size);
    expect(new Map(layered)).toEqual(plain);
    for (const key of ["k0", "k1", "k37", "k250", "k999"]) {
      expect(layered.get(key)).toBe(plain.get(key));
      expect(layered.has(key)).toBe(plain.has(key));
    }
    expect([...layered.keys()].sort()).toEqual([...plain.keys()].sort());
  });
});

describe("the changed stretch of two lists", () => {
  const list = ["a", "b", "c", "d", "e"];
  it.each<[string, string[], ReturnType<typeof changedSpan>]>([
    ["the same list", [...list], null],
    ["one replaced", ["a", "b", "X", "d", "e"], { start: 2, lastEnd: 3, nextEnd: 3 }],
    ["one added in front", ["X", ...list], { start: 0, lastEnd: 0, nextEnd: 1 }],
    ["one removed at the end", list.slice(0, 4), { start: 4, lastEnd: 5, nextEnd: 4 }],
    ["two far apart replaced", ["X", "b", "c", "d", "Y"], { start: 0, lastEnd: 5, nextEnd: 5 }],
    ["all removed", [], { start: 0, lastEnd: 5, nextEnd: 0 }],
  ])("%s", (_, next, span) => {
    expect(changedSpan(list, next)).toEqual(span);
  });
});
