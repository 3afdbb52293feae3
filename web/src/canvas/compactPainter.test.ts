import { describe, expect, it } from "vitest";
import type { TesEdge, TesNode } from "../api/types";
import { edgeDef, edgeValue } from "../test/presetFixtures";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { makeValueFunctions } from "../settings/values";
import { buildScene, type SceneInputs } from "./buildScene";
import { drawnAsStored } from "./canvasLogic";
import { paintSlices } from "./compactPainter";

/** A 2D context that keeps what was stroked (with its width) and which rectangles were filled in which colour. */
class Recorder {
  canvas = { width: 1000, height: 600 };
  globalAlpha = 1;
  strokeStyle = "";
  fillStyle = "";
  lineWidth = 1;
  lineCap = "butt";
  strokes: { width: number; color: string }[] = [];
  fills: { color: string; rects: number[][] }[] = [];
  private rects: number[][] = [];
  setTransform() {}
  clearRect() {}
  setLineDash() {}
  moveTo() {}
  lineTo() {}
  bezierCurveTo() {}
  quadraticCurveTo() {}
  closePath() {}
  strokeRect() {}
  beginPath() {
    this.rects = [];
  }
  rect(...r: number[]) {
    this.rects.push(r);
  }
  stroke() {
    this.strokes.push({ width: this.lineWidth, color: String(this.strokeStyle) });
  }
  fill() {
    this.fills.push({ color: String(this.fillStyle), rects: this.rects });
  }
}

const strength = edgeDef("w", "Strength", [], { drivesWidth: true });
const values = makeValueFunctions([], [strength]);
const none = new Set<string>();
const node = (id: string, x: number, y: number): TesNode => makeNode(id, { title: id, dateAdded: "2024-01-01", x, y });
const weighted = (id: string, weight: string, label: string | null = null): TesEdge =>
  makeEdge(id, `${id}-s`, `${id}-t`, {
    sourceHandle: "right",
    targetHandle: "left",
    label,
    paramValues: [edgeValue(id, "w", weight, true)],
  });

// Three edges weighted 1, 5 and 9 and one with a quick note, each between two cards on a row.
const edges = [
  weighted("light", "1"),
  weighted("middle", "5"),
  weighted("heavy", "9"),
  weighted("noted", "5", "a quick note"),
];
const nodes = edges.flatMap((e, i) => [node(e.sourceId, 0, i * 200), node(e.targetId, 1200, i * 200)]);
const marks = [
  "capturedIds",
  "capturedEdgeIds",
  "selectedNodeIds",
  "selectedEdgeIds",
  "highlightedNodeIds",
  "traceNodeIds",
  "traceEdgeIds",
] as const;
const noMarks = Object.fromEntries(marks.map((key) => [key, none])) as Record<(typeof marks)[number], Set<string>>;
const inputs: SceneInputs = {
  nodes,
  boxOf: (n: TesNode) => ({ x: n.x, y: n.y, width: 160, height: 30 }),
  zOf: () => 1000,
  regionBoxes: new Map(),
  drawn: drawnAsStored(edges),
  mode: "bezier",
  values,
  paramDefs: [],
  edgeCounts: new Map(),
  ...noMarks,
  endpointIds: none,
  traceSeedId: null,
  flashingNodeId: null,
  remoteColors: new Map(),
};

function painted(zoom: number): Recorder {
  const ctx = new Recorder();
  const target = { area: { x: -100, y: -100, width: 1500, height: 900 }, zoom, pixelRatio: 1 };
  const slices = paintSlices(ctx as unknown as CanvasRenderingContext2D, buildScene(inputs), target);
  while (!slices.next().done);
  return ctx;
}

describe("edges in the drawn layer", () => {
  it.each([0.1, 0.19])("keep their weight at zoom %d: 0.8, 1.5 and 2.5 units, as the page draws them", (zoom) => {
    const lines = painted(zoom).strokes.filter((s) => s.color === "#ffffff");
    expect(lines.map((s) => s.width).sort()).toEqual([0.8, 1.5, 2.5]);
  });

  it("have their label boxes, empty ones 10 x 6 on the label point, a quick note's wider with its line", () => {
    const ctx = painted(0.19);
    const faces = ctx.fills.find((f) => f.color === "#2a2a2a" && f.rects.length === 4)!;
    // A right-to-left curve between cards on one row has its label point half way, on the row's middle.
    expect(faces.rects.slice(0, 3)).toEqual([0, 200, 400].map((y) => [675, y + 12, 10, 6]));
    const [x, , width, height] = faces.rects[3];
    expect(width).toBe(10 + "a quick note".length * 5);
    expect(height).toBeGreaterThan(6);
    expect(x + width / 2).toBe(680);
    expect(ctx.fills.find((f) => f.color === "#6a6a6a")!.rects).toHaveLength(1);
  });
});
