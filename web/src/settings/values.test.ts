import { describe, expect, it } from "vitest";
import type { EdgeParamDef, EdgeParamValue, NodeParamDef, NodeParamOption, TesEdge, TesNode } from "../api/types";
import { edgeDef as presetEdgeDef, nodeDef as presetNodeDef, option } from "../test/presetFixtures";
import { makeValueFunctions } from "./values";

const nodeDef = (id: string, drivesColor: boolean, options: NodeParamOption[] = []): NodeParamDef =>
  presetNodeDef(id, id, options, { paramType: "select_color", drivesColor });

const edgeDef = (id: string, drives: Partial<EdgeParamDef>, options: NodeParamOption[] = []): EdgeParamDef =>
  presetEdgeDef(id, id, options, drives);

const status = nodeDef("status", true, [
  option("status", "done", "Done", "#388bfd"),
  option("status", "plain", "Plain", null),
]);
const node = (
  color: string | null,
  values: [string, string | null, boolean][] = [],
): Pick<TesNode, "color" | "paramValues"> => ({
  color,
  paramValues: values.map(([paramDefId, value, isEnabled], i) => ({
    id: `v${i}`,
    nodeId: "n",
    paramDefId,
    value,
    isEnabled,
    showOnCard: true,
  })),
});

const edgeDefs = [
  edgeDef("style", { drivesStyle: true }),
  edgeDef("width", { drivesWidth: true }),
  edgeDef("arrow", { drivesArrow: true }),
  edgeDef("kind", { drivesColor: true }, [option("kind", "cause", "Cause", "#ff0000")]),
];
const edge = (
  color: string | null,
  values: [string, string | null, boolean][] = [],
): Pick<TesEdge, "color" | "paramValues"> => ({
  color,
  paramValues: values.map(([paramDefId, value, isEnabled], i): EdgeParamValue => ({
    id: `v${i}`,
    edgeId: "e",
    paramDefId,
    value,
    isEnabled,
  })),
});

describe("node value functions", () => {
  const f = makeValueFunctions([nodeDef("other", false), status], []);
  const noDriver = makeValueFunctions([nodeDef("other", false)], []);

  it.each([
    ["its own colour, even with a driving value", f, node("#00ff00", [["status", "done", true]]), "#00ff00"],
    ["the option's colour, enabled or not", f, node(null, [["status", "done", false]]), "#388bfd"],
    ["the default for an option without colour", f, node(null, [["status", "plain", true]]), "#545454"],
    ["the default for no matching option", f, node(null, [["status", "nope", true]]), "#545454"],
    ["the default without a value", f, node(null), "#545454"],
    ["the default without a driving definition", noDriver, node(null, [["status", "done", true]]), "#545454"],
  ])("getNodeColor gives %s", (_label, fns, n, color) => {
    expect(fns.getNodeColor(n)).toBe(color);
  });

  it.each([
    [
      "label and colour of the matching option",
      f,
      node("#00ff00", [["status", "done", true]]),
      { label: "Done", color: "#388bfd" },
    ],
    [
      "the default colour for an option without one",
      f,
      node(null, [["status", "plain", true]]),
      { label: "Plain", color: "#545454" },
    ],
    ["null for an empty value", f, node(null, [["status", "", true]]), null],
    ["null for no matching option", f, node(null, [["status", "nope", true]]), null],
    ["null without a driving definition", noDriver, node(null, [["status", "done", true]]), null],
  ])("getNodeBadge gives %s", (_label, fns, n, badge) => {
    expect(fns.getNodeBadge(n)).toEqual(badge);
  });

  it.each([
    ["status", "done", "Done"],
    ["status", "", null],
    ["status", "nope", null],
    ["missing", "done", null],
  ])("getParamOption(%s, %j) finds %s", (defId, slug, label) => {
    expect(f.getParamOption(defId, slug)?.label ?? null).toBe(label);
  });
});

describe("edge value functions", () => {
  const f = makeValueFunctions([], edgeDefs);
  const none = makeValueFunctions([], [edgeDef("plain", {})]);

  it.each([
    ["own colour", f.getEdgeColor(edge("#123456", [["kind", "cause", true]])), "#123456"],
    [
      "default colour, a colour-driving value does not colour the line",
      f.getEdgeColor(edge(null, [["kind", "cause", true]])),
      "#ffffff",
    ],
    ["default colour without an edge", f.getEdgeColor(null), "#ffffff"],
    ["style of the enabled value", f.getEdgeStyle(edge(null, [["style", "step", true]])), "step"],
    ["default style for a disabled value", f.getEdgeStyle(edge(null, [["style", "step", false]])), "default"],
    ["default style without a driving definition", none.getEdgeStyle(edge(null, [["style", "step", true]])), "default"],
    ["default style without an edge", f.getEdgeStyle(undefined), "default"],
    ["width 2.5 from the enabled text 2.5", f.getEdgeWidth(edge(null, [["width", "2.5", true]])), 2.5],
    ["width 5 for a disabled value", f.getEdgeWidth(edge(null, [["width", "2.5", false]])), 5],
    ["width 5 for an empty value", f.getEdgeWidth(edge(null, [["width", "", true]])), 5],
    ["width NaN for a value that is no number", f.getEdgeWidth(edge(null, [["width", "wide", true]])), NaN],
    ["width 5 without a driving definition", none.getEdgeWidth(edge(null, [["width", "2", true]])), 5],
    ["arrow off for the enabled text false", f.getEdgeArrow(edge(null, [["arrow", "false", true]])), false],
    ["arrow on for the enabled text true", f.getEdgeArrow(edge(null, [["arrow", "true", true]])), true],
    ["arrow on for a disabled false", f.getEdgeArrow(edge(null, [["arrow", "false", false]])), true],
    ["arrow on without a value", f.getEdgeArrow(edge(null)), true],
    ["arrow on without a driving definition", none.getEdgeArrow(edge(null, [["arrow", "false", true]])), true],
    ["arrow on without an edge", f.getEdgeArrow(null), true],
    ["label of the colour-driving option", f.getEdgeLabel(edge(null, [["kind", "cause", true]])), "Cause"],
    ["no label for a disabled value", f.getEdgeLabel(edge(null, [["kind", "cause", false]])), null],
    ["no label for an unknown slug", f.getEdgeLabel(edge(null, [["kind", "other", true]])), null],
    ["no label without a colour-driving definition", none.getEdgeLabel(edge(null, [["kind", "cause", true]])), null],
  ])("%s", (_label, got, want) => {
    expect(got).toBe(want);
  });

  it("reads the first driving definition only", () => {
    const two = makeValueFunctions([], [edgeDef("w1", { drivesWidth: true }), edgeDef("w2", { drivesWidth: true })]);
    expect(two.getEdgeWidth(edge(null, [["w2", "9", true]]))).toBe(5);
    expect(two.getEdgeWidth(edge(null, [["w1", "3", true]]))).toBe(3);
  });
});
