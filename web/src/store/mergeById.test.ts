import { describe, expect, it } from "vitest";
import { mergeById, sameJson } from "./mergeById";

type Item = { id: string; v: number };
const item = (id: string, v = 0): Item => ({ id, v });

describe("mergeById", () => {
  it("keeps unchanged items by identity, takes changed ones fresh, in the fresh order", () => {
    const a = item("a", 1);
    const b = item("b", 1);
    const current = [a, b];
    const fresh = [item("b", 2), item("a", 1), item("c", 1)];
    const out = mergeById(current, fresh, new Set());
    expect(out.map((x) => x.id)).toEqual(["b", "a", "c"]);
    expect(out[1]).toBe(a);
    expect(out[0]).toBe(fresh[0]);
    expect(out[2]).toBe(fresh[2]);
  });

  it("returns a new list even when every item is kept", () => {
    const current = [item("a"), item("b")];
    const out = mergeById(current, [item("a"), item("b")], new Set());
    expect(out).not.toBe(current);
    expect(out[0]).toBe(current[0]);
    expect(out[1]).toBe(current[1]);
  });

  it("keeps a kept item's local state and appends kept items the fresh list lacks", () => {
    const mine = item("a", 5);
    const pending = item("p", 9);
    const gone = item("g", 1);
    const out = mergeById([mine, gone, pending], [item("a", 1), item("z", 1)], new Set(["a", "p"]));
    expect(out.map((x) => x.id)).toEqual(["a", "z", "p"]);
    expect(out[0]).toBe(mine);
    expect(out[2]).toBe(pending);
  });

  it("does not bring back an item the local copy lacks, kept or not, beyond what the fresh list holds", () => {
    const out = mergeById<Item>([], [item("a", 1)], new Set(["a", "b"]));
    expect(out).toEqual([item("a", 1)]);
  });

  it("compares items by their JSON text", () => {
    const a = { id: "a", tags: ["x"], w: null as number | null };
    const out = mergeById([a], [{ id: "a", tags: ["x"], w: null }], new Set());
    expect(out[0]).toBe(a);
    const changed = mergeById([a], [{ id: "a", tags: ["x", "y"], w: null }], new Set());
    expect(changed[0]).not.toBe(a);
  });

  it("tells two values apart exactly when their JSON texts differ", () => {
    const fn = () => 1;
    // prettier-ignore
    const values: unknown[] = [
      null, 0, -0, 1, 1.5, NaN, Infinity, "", "null", "1", true, false,
      [], [null], [undefined], [fn], [1, 2], [2, 1],
      {}, { a: undefined }, { a: fn }, { a: null }, { a: 1, b: 2 }, { b: 2, a: 1 },
      { a: 1, b: undefined, c: 2 }, { a: 1, c: 2 }, { "1": 1, a: 2 }, { a: 2, "1": 1 },
      { a: [1, { b: "x" }] }, { a: [1, { b: "y" }] }, { a: { b: [] } }, { a: { b: {} } },
      new Date(0), new Date(1), { toJSON: () => "t" }, "t", { d: new Date(0) }, { d: "1970-01-01T00:00:00.000Z" },
    ];
    for (const a of values)
      for (const b of values) expect([a, b, sameJson(a, b)]).toEqual([a, b, JSON.stringify(a) === JSON.stringify(b)]);
  });
});
