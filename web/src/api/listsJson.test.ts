import { afterEach, describe, expect, it, vi } from "vitest";
import { sentInPieces } from "./listsJson";

describe("sentInPieces in one piece", () => {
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
    const texts: string[] = [];
    await sentInPieces(value, async (json) => void texts.push(json), 1 << 30);
    expect(texts).toEqual([JSON.stringify(value)]);
  });
});

describe("sentInPieces", () => {
  afterEach(() => vi.restoreAllMocks());

  const record = (i: number) => ({ id: `r${i}`, title: `"Card" ${i}`, tags: ["a"] });
  const nodes = Array.from({ length: 300 }, (_, i) => record(i));
  const edges = Array.from({ length: 120 }, (_, i) => record(1000 + i));
  it.each([
    ["a small value", { nodes: nodes.slice(0, 5), edges: edges.slice(0, 2) }, 1 << 20, 1],
    ["empty lists", { nodes: [], edges: [] }, 1 << 20, 1],
    ["long lists", { nodes, edges }, 4000, 4],
    ["a piece per record", { nodes: nodes.slice(0, 3), edges: edges.slice(0, 2) }, 1, 5],
  ])(
    "sends %s as pieces that hold the lists in their order, each its own records' text",
    async (_, value, size, count) => {
      let now = 0;
      vi.spyOn(performance, "now").mockImplementation(() => (now += 5));
      const sent: { json: string; last: boolean }[] = [];
      await sentInPieces(value, async (json, last) => void sent.push({ json, last }), size);
      expect(sent.length).toBeGreaterThanOrEqual(count);
      expect(sent.map((s) => s.last)).toEqual(sent.map((_, i) => i === sent.length - 1));
      const pieces = sent.map((s) => JSON.parse(s.json) as typeof value);
      for (const piece of pieces) expect(Object.keys(piece)).toEqual(["nodes", "edges"]);
      expect(pieces.flatMap((p) => p.nodes)).toEqual(value.nodes);
      expect(pieces.flatMap((p) => p.edges)).toEqual(value.edges);
      // Each piece is about the size asked for: it ends with the record that reached it.
      for (const { json } of sent.slice(0, -1)) expect(json.length).toBeLessThan(size + 200);
    },
  );

  it("sends no piece after one failed, each only after the one before", async () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 5));
    const calls: string[] = [];
    let open = 0;
    const send = async (json: string) => {
      expect(open).toBe(0);
      open++;
      await new Promise((r) => setTimeout(r, 1));
      open--;
      calls.push(json);
      if (calls.length === 2) throw "disk full";
    };
    await expect(sentInPieces({ nodes, edges }, send, 4000)).rejects.toBe("disk full");
    expect(calls).toHaveLength(2);
  });
});
