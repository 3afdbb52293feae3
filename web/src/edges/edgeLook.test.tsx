import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { TesEdge } from "../api/types";
import { makeValueFunctions } from "../settings/values";
import { SettingsProvider } from "../settings/SettingsProvider";
import { makeEdge } from "../test/memoryGraphApi";
import { edgeDef, edgeValue } from "../test/presetFixtures";
import { EdgeWeightLegend } from "./EdgeWeightLegend";
import { dashPattern, edgeStroke, strokeWidthPx, weightRange } from "./edgeLook";

const width = edgeDef("w", "Strength", [], { drivesWidth: true });
const arrow = edgeDef("a", "Directed", [], { drivesArrow: true });
const f = makeValueFunctions([], [width, arrow]);
const none = makeValueFunctions([], []);
const withValues = (id: string, ...values: [string, string | null, boolean][]): TesEdge =>
  makeEdge(id, "s", "t", { paramValues: values.map(([def, v, on]) => edgeValue(id, def, v, on)) });

describe("drawing values", () => {
  it.each([
    ["3", 0.8],
    ["3.5", 1.5],
    ["7.01", 2.5],
    ["x", 2.5],
  ])("a width value of %s draws %d px", (value, px) => {
    expect(strokeWidthPx(f.getEdgeWidth(withValues("e", ["w", value, true])))).toBe(px);
  });

  it("without a width definition the stroke is 1.5 px", () => {
    expect(strokeWidthPx(none.getEdgeWidth(withValues("e", ["w", "9", true])))).toBe(1.5);
  });

  it.each([
    ["step", "8 4"],
    ["smoothstep", "3 3"],
    ["straight", "6 3"],
    ["default", undefined],
    ["wavy", undefined],
    ["toString", undefined],
  ])("the style %s dashes %s", (style, dashes) => {
    expect(dashPattern(style)).toBe(dashes);
  });

  it("a disabled false keeps the arrow; an enabled false removes it", () => {
    expect(f.getEdgeArrow(withValues("e", ["a", "false", false]))).toBe(true);
    expect(f.getEdgeArrow(withValues("e", ["a", "false", true]))).toBe(false);
  });

  it("selected strokes amber; a peer's selection draws its colour 1.8 times as wide", () => {
    expect(edgeStroke("#fff", 1.5, true, "#00ff00")).toEqual({ color: "#ffb000", width: 1.5 });
    expect(edgeStroke("#fff", 1.5, false, "#00ff00")).toEqual({ color: "#00ff00", width: 2.7 });
    expect(edgeStroke("#fff", 1.5, false, null)).toEqual({ color: "#fff", width: 1.5 });
  });
});

describe("the weight legend", () => {
  it.each([
    ["every weighted edge has 5", [["5"], ["5"], [null]], "= 5"],
    ["values 2 and 9", [["9"], ["2"], ["x"], [""]], "2–9"],
    ["no value", [[null], [""]], null],
  ])("%s", (_, values, want) => {
    const edges = (values as [string | null][]).map(([v], i) => withValues(`e${i}`, ["w", v, true]));
    expect(weightRange(edges, width)).toBe(want);
  });

  it("skips disabled values", () => {
    expect(weightRange([withValues("e", ["w", "4", false])], width)).toBeNull();
  });

  const seed = (defs: (typeof width)[]) => ({ activePresetId: "p", presets: [], paramDefs: [], edgeParamDefs: defs });

  it("shows the definition's name, the three bands and the range", () => {
    const { container } = render(
      <SettingsProvider seed={seed([width])}>
        <EdgeWeightLegend edges={[withValues("e", ["w", "5", true])]} />
      </SettingsProvider>,
    );
    const text = (cls: string) => [...container.querySelectorAll(cls)].map((e) => e.textContent);
    expect(text(".edge-weight-legend__title")).toEqual(["Strength"]);
    expect(text(".edge-weight-legend__label")).toEqual(["1–3", "4–7", "8–10"]);
    expect(text(".edge-weight-legend__range")).toEqual(["= 5"]);
  });

  it("draws nothing without a width definition", () => {
    const { container } = render(
      <SettingsProvider seed={seed([arrow])}>
        <EdgeWeightLegend edges={[withValues("e", ["w", "5", true])]} />
      </SettingsProvider>,
    );
    expect(container.querySelector(".edge-weight-legend")).toBeNull();
  });
});
