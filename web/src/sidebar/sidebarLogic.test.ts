import { describe, expect, it } from "vitest";
import type { TesNode } from "../api/types";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { edgeDef, edgeValue, nodeDef, nodeValue, option } from "../test/presetFixtures";
import { chipStyle, visibleChips } from "./chips";
import { indexEdges } from "./edgeIndex";
import { filterNodes, hasChosenFilter, isFilterActive, NO_FILTERS, tagList, type FilterState } from "./filtering";
import { countLine, groupByRegion, sortNodes, stepCursor } from "./listing";
import { averageDegreeText, mostConnected, mostConnectedText, optionCounts } from "./stats";

const status = nodeDef("status", "Status", [
  option("status", "open", "Open", "#ff0000"),
  option("status", "done", "Done"),
]);
const text = nodeDef("note", "Note", [], { paramType: "text" });
const polarity = edgeDef("pol", "Polarity", [
  option("pol", "plus", "Reinforcing"),
  option("pol", "minus", "Balancing"),
]);

const ids = (nodes: readonly TesNode[]) => nodes.map((n) => n.id);

describe("indexEdges", () => {
  it("counts both ends of every edge and lists each edge once per node", () => {
    const { byNode, degree } = indexEdges([
      makeEdge("e1", "a", "b"),
      makeEdge("e2", "a", "a"),
      makeEdge("e3", "c", "a"),
    ]);
    expect(Object.fromEntries(degree)).toEqual({ a: 4, b: 1, c: 1 });
    expect(byNode.get("a")!.map((e) => e.id)).toEqual(["e1", "e2", "e3"]);
  });
});

describe("filterNodes", () => {
  const nodes = [
    makeNode("a", { title: "Rain", tags: ["weather"], paramValues: [nodeValue("a", "status", "open", false)] }),
    makeNode("b", { title: "", description: "\n  Flood risk", paramValues: [nodeValue("b", "status", "done")] }),
    makeNode("c", { title: "Crops", tags: ["farm", "weather"] }),
    makeNode("d", { title: "Dam", paramValues: [nodeValue("d", "note", "open")] }),
  ];
  const edges = [
    makeEdge("e1", "a", "c", { paramValues: [edgeValue("e1", "pol", "minus", false)] }),
    makeEdge("e2", "b", "d", { paramValues: [edgeValue("e2", "other", "minus")] }),
  ];
  const index = indexEdges(edges);
  const run = (state: Partial<FilterState>) =>
    ids(filterNodes(nodes, index, { ...NO_FILTERS, ...state }, [status, text], [polarity]));

  it.each<[string, Partial<FilterState>, string[]]>([
    ["no filter lists all", {}, ["a", "b", "c", "d"]],
    ["search on the display label, any case", { search: "fLOOD" }, ["b"]],
    ["search on the description", { search: "risk" }, ["b"]],
    ["search on an edge option label lists both ends, enabled or not", { search: "balanc" }, ["a", "c"]],
    ["an option of a definition outside the preset does not match", { search: "minus" }, []],
    ["node filter compares stored values, enabled or not", { nodeFilters: { status: "open" } }, ["a"]],
    ["a choice on a non-filterable definition is ignored", { nodeFilters: { note: "open" } }, ["a", "b", "c", "d"]],
    ["edge filter: some edge at the node holds the value", { edgeFilters: { pol: "minus" } }, ["a", "c"]],
    ["tag filter", { tag: "farm" }, ["c"]],
    ["all hold together", { tag: "weather", edgeFilters: { pol: "minus" }, search: "cro" }, ["c"]],
  ])("%s", (_, state, expected) => {
    expect(run(state)).toEqual(expected);
  });

  it("is active with search or a choice; the dot ignores the search", () => {
    const defs = [[status], [polarity]] as const;
    expect(isFilterActive(NO_FILTERS, ...defs)).toBe(false);
    expect(isFilterActive({ ...NO_FILTERS, search: "x" }, ...defs)).toBe(true);
    expect(hasChosenFilter({ ...NO_FILTERS, search: "x" }, ...defs)).toBe(false);
    expect(hasChosenFilter({ ...NO_FILTERS, nodeFilters: { status: null } }, ...defs)).toBe(false);
    expect(hasChosenFilter({ ...NO_FILTERS, edgeFilters: { pol: "plus" } }, ...defs)).toBe(true);
    expect(hasChosenFilter({ ...NO_FILTERS, tag: "t" }, ...defs)).toBe(true);
  });

  it("lists tags once each in code-unit order", () => {
    expect(tagList([{ tags: ["b", "a", "Z"] }, { tags: ["a", "é"] }])).toEqual(["Z", "a", "b", "é"]);
  });
});

describe("sortNodes", () => {
  const nodes = [
    makeNode("1", { title: "beta", eventDate: null }),
    makeNode("2", { title: "Alpha", eventDate: "2024-05-01" }),
    makeNode("3", { title: "alpha", eventDate: "2023-01-01" }),
    makeNode("4", { title: "Ähre", eventDate: "" }),
    makeNode("5", { title: "gamma", eventDate: "2024-05-01" }),
  ];
  const degree = new Map([
    ["1", 1],
    ["3", 5],
    ["5", 5],
  ]);
  it.each([
    ["default", ["1", "2", "3", "4", "5"]],
    ["title", ["4", "3", "2", "1", "5"]],
    ["date", ["3", "2", "5", "1", "4"]],
    ["degree", ["3", "5", "1", "2", "4"]],
  ] as const)("%s", (key, expected) => {
    expect(ids(sortNodes(nodes, key, degree))).toEqual(expected);
  });
});

describe("groupByRegion", () => {
  const inA = makeNode("inA", { x: 0, y: 0 });
  const inBoth = makeNode("inBoth", { x: 250, y: 0 });
  const free = makeNode("free", { x: 5000, y: 0 });
  const a = makeRegion("A", { title: "Alpha zone", x: 0, y: 0, width: 400, height: 300 });
  const b = makeRegion("B", { title: "Beta", x: 300, y: 0, width: 400, height: 300 });
  const c = makeRegion("C", { title: "Empty", x: 9000, y: 0 });
  const view = (search: string, nodes = [inA, inBoth, free]) => {
    const { groups, other } = groupByRegion(nodes, [a, b, c], search);
    return { groups: groups.map((g) => [g.region.id, ids(g.nodes)]), other: ids(other) };
  };

  it("puts a node in two overlapping regions under the first, and lists every region without search", () => {
    expect(view("")).toEqual({
      groups: [
        ["A", ["inA", "inBoth"]],
        ["B", []],
        ["C", []],
      ],
      other: ["free"],
    });
  });

  it("with a search lists a region by its title or by a received node", () => {
    expect(view("zone", [])).toEqual({ groups: [["A", []]], other: [] });
    expect(view("x", [free])).toEqual({ groups: [], other: ["free"] });
    expect(view("x", [inBoth])).toEqual({ groups: [["A", ["inBoth"]]], other: [] });
  });
});

describe("match cursor and count line", () => {
  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [5, -1, 3, 1],
  ] as const)("from %i by %i over %i goes to %i", (cursor, delta, n, expected) => {
    expect(stepCursor(cursor, delta, n)).toBe(expected);
  });

  it("shows listed of total while filtering", () => {
    expect(countLine(true, 2, 5, 1, 3)).toBe("2 / 5 nodes · 1 / 3 regions");
    expect(countLine(false, 5, 5, 3, 3)).toBe("5 nodes · 3 regions");
  });
});

describe("stats", () => {
  it("names the first node of the highest degree", () => {
    const nodes = [makeNode("a", { title: "A" }), makeNode("b", { title: "B" }), makeNode("c", { title: "C" })];
    const degree = new Map([
      ["a", 2],
      ["b", 5],
      ["c", 5],
    ]);
    expect(mostConnectedText(mostConnected(nodes, degree)!)).toBe("B (5)");
    expect(mostConnectedText(mostConnected(nodes, new Map())!)).toBe("A (0)");
    expect(mostConnected([], degree)).toBeNull();
  });

  it.each([
    [0, 0, "—"],
    [3, 0, "0.0"],
    [3, 2, "1.3"],
    [4, 5, "2.5"],
  ])("%i nodes and %i edges average %s edges per node", (n, e, expected) => {
    expect(averageDegreeText(n, e)).toBe(expected);
  });

  it("counts held options in option order, enabled or not", () => {
    const items = [
      { paramValues: [nodeValue("x", "status", "done")] },
      { paramValues: [nodeValue("y", "status", "done", false)] },
      { paramValues: [nodeValue("z", "status", "open")] },
      { paramValues: [] },
    ];
    const counts = optionCounts(status.options, "status", items).map((c) => [c.option.valueSlug, c.count]);
    expect(counts).toEqual([
      ["open", 1],
      ["done", 2],
    ]);
    expect(optionCounts(status.options, "status", [items[1]]).map((c) => c.option.valueSlug)).toEqual(["done"]);
  });
});

describe("chips", () => {
  const nine = Array.from({ length: 9 }, (_, i) => i);
  it.each([
    [nine, false, 7, "+2"],
    [nine, true, 9, "Less"],
    [nine.slice(0, 7), false, 7, null],
  ] as const)("%j widened %s shows %i and %s", (options, widened, shown, more) => {
    const view = visibleChips(options, widened);
    expect(view.shown).toHaveLength(shown);
    expect(view.more).toBe(more);
  });

  it("draws a chosen coloured chip in its colour over the colour at one fifth", () => {
    expect(chipStyle("#ff8800", true)).toEqual({ borderColor: "#ff8800", color: "#ff8800", background: "#ff880033" });
    expect(chipStyle("#ff8800", false)).toBeUndefined();
    expect(chipStyle(null, true)).toBeUndefined();
  });
});
