import { afterEach, describe, expect, it, vi } from "vitest";
import { listsJson } from "./listsJson";

describe("listsJson", () => {
  afterEach(() => vi.restoreAllMocks());

  const records = Array.from({ length: 500 }, (_, i) => ({ id: `n${i}`, title: `"Card" ${i}`, x: i / 3, tags: ["a"] }));
  it.each([
    ["two long lists", { nodes: records, edges: records.slice(0, 130) }],
    ["empty lists", { nodes: [], edges: [] }],
    [
      "fields that are no lists, and an absent one",
      { nodes: records.slice(0, 3), note: "x", count: 2, gone: undefined },
    ],
  ])("gives the text JSON.stringify gives for %s, also when it is made over several frames", async (_label, value) => {
    // A clock that runs fast: the text is made in many slices.
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 5));
    const text = await listsJson("items", value);
    expect(text).toBe(JSON.stringify({ items: value }));
  });
});
