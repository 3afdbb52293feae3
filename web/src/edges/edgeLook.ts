// How an edge's parameter values are drawn: stroke width and colour, dash pattern,
// and the range the weight legend shows.

import type { EdgeParamDef, TesEdge } from "../api/types";

export const SELECTED_STROKE = "#ffb000";
/** A peer's selection draws the edge this much wider. */
export const PEER_WIDTH_FACTOR = 1.8;

/** The stroke width in pixels for a width value (a value that is no number draws widest). */
export function strokeWidthPx(width: number): number {
  if (width <= 3) return 0.8;
  if (width <= 7) return 1.5;
  return 2.5;
}

const DASHES: Record<string, string> = { step: "8 4", smoothstep: "3 3", straight: "6 3" };

/** The dash pattern of a style value, or none for a solid line. */
export function dashPattern(style: string): string | undefined {
  return Object.hasOwn(DASHES, style) ? DASHES[style] : undefined;
}

export interface Stroke {
  color: string;
  width: number;
}

/** Selected here wins; a peer's selection shows its colour, drawn wider. */
export function edgeStroke(edgeColor: string, widthPx: number, selected: boolean, peerColor?: string | null): Stroke {
  if (selected) return { color: SELECTED_STROKE, width: widthPx };
  if (peerColor) return { color: peerColor, width: widthPx * PEER_WIDTH_FACTOR };
  return { color: edgeColor, width: widthPx };
}

/** The legend's last line over all edges' enabled numeric values of the weight definition, or null. */
export function weightRange(
  edges: readonly Pick<TesEdge, "paramValues">[],
  def: Pick<EdgeParamDef, "id">,
): string | null {
  let low = Infinity;
  let high = -Infinity;
  for (const edge of edges) {
    for (const v of edge.paramValues) {
      if (v.paramDefId !== def.id || !v.isEnabled || v.value == null || v.value.trim() === "") continue;
      const n = Number(v.value);
      if (!Number.isFinite(n)) continue;
      low = Math.min(low, n);
      high = Math.max(high, n);
    }
  }
  if (low === Infinity) return null;
  return low === high ? `= ${low}` : `${low}–${high}`;
}

/** The legend's three sample rows: the value band and the stroke it draws. */
export const WEIGHT_ROWS = [
  { text: "1–3", width: 0.8 },
  { text: "4–7", width: 1.5 },
  { text: "8–10", width: 2.5 },
] as const;

/** The label box with nothing in it: its padding and border, in canvas units. */
export const EMPTY_LABEL_BOX = { width: 10, height: 6 };
/** The label box's text: 9 px type, an average letter's width, a line's height, the gap between lines. */
const LABEL_CHAR = 5;
const LABEL_LINE = 10.8;
const LABEL_GAP = 2;

/**
 * The label box as it is laid out around the label point, for a drawing without page
 * elements: its box and one width per line it holds (the parameter label, the quick
 * note, the lock badge of a captured edge), in canvas units. Every edge has one, also empty.
 */
export function labelBox(
  at: { x: number; y: number },
  lines: { paramLabel?: string | null; note?: string | null; captured?: boolean },
): { box: { x: number; y: number; width: number; height: number }; lines: number[] } {
  const widths = [lines.paramLabel, lines.note].filter((t): t is string => !!t).map((t) => t.length * LABEL_CHAR);
  if (lines.captured) widths.push(2 * LABEL_CHAR);
  const inner = widths.length === 0 ? 0 : widths.length * LABEL_LINE + (widths.length - 1) * LABEL_GAP;
  const width = Math.max(EMPTY_LABEL_BOX.width, Math.max(0, ...widths) + EMPTY_LABEL_BOX.width);
  const height = Math.max(EMPTY_LABEL_BOX.height, inner + 4);
  return { box: { x: at.x - width / 2, y: at.y - height / 2, width, height }, lines: widths };
}
