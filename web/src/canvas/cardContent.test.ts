import { describe, expect, it } from "vitest";
import type { NodeParamDef, TesNode } from "../api/types";
import { cardDescription, countItems, paramRows } from "./cardContent";

describe("description", () => {
  it.each([
    ["80 characters whole", "d".repeat(80), "d".repeat(80)],
    ["81 cut to 80 and …", "d".repeat(81), "d".repeat(80) + "…"],
    ["code points, not UTF-16 units", "😀".repeat(81), "😀".repeat(80) + "…"],
    ["none", null, null],
  ])("%s", (_, input, want) => {
    expect(cardDescription(input)).toBe(want);
  });
});

const def = (id: string, paramType: string, sortOrder: number, options: [string, string][] = []) =>
  ({
    id,
    displayName: "D" + id,
    paramType,
    sortOrder,
    options: options.map(([valueSlug, label]) => ({ valueSlug, label })),
  }) as NodeParamDef;
const pv = (paramDefId: string, value: string | null, showOnCard = true) => ({ paramDefId, value, showOnCard });

describe("parameter rows", () => {
  it("hides empty and unshown values, maps booleans and options, orders by sortOrder", () => {
    const defs = [
      def("b", "boolean", 3),
      def("s", "select", 1, [["hi", "High"]]),
      def("u", "select_color", 2, [["hi", "High"]]),
      def("e", "text", 0),
      def("h", "text", 0),
      def("t", "boolean", 4),
    ];
    const node = {
      paramValues: [pv("b", "false"), pv("s", "hi"), pv("u", "raw"), pv("e", ""), pv("h", "x", false), pv("t", "true")],
    } as unknown as TesNode;
    expect(paramRows(node, defs).map((r) => [r.label, r.value])).toEqual([
      ["Ds", "High"],
      ["Du", "raw"],
      ["Db", "No"],
      ["Dt", "Yes"],
    ]);
  });
});

describe("counts row", () => {
  const media = (mediaType: string, showOnCard = true) => ({ mediaType, showOnCard });
  it("lists links, shown media, connections, confidence and the captured badge in order", () => {
    const node = {
      links: [{}, {}],
      media: [media("image"), media("image", false), media("audio")],
      confidence: 70,
    } as unknown as TesNode;
    expect(countItems(node, 2, true)).toEqual([
      { kind: "links", count: 2 },
      { kind: "images", count: 1 },
      { kind: "audio", count: 1 },
      { kind: "connections", text: "⇄ 2", tooltip: "2 connections" },
      { kind: "confidence", text: "70%" },
      { kind: "captured" },
    ]);
  });
  it("one connection is singular, nothing gives an empty row", () => {
    const bare = { links: [], media: [], confidence: null } as unknown as TesNode;
    expect(countItems(bare, 1, false)).toEqual([{ kind: "connections", text: "⇄ 1", tooltip: "1 connection" }]);
    expect(countItems(bare, 0, false)).toEqual([]);
  });
});
