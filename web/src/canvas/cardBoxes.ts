// Where a card lies and how large it is drawn when the page has not laid it out:
// the last measured size, else the drawn size of its kind, else an estimate from
// its text; and the four handle boxes, as the card's own handles sit on its sides.

import type { TesNode } from "../api/types";
import { kindInfo, drawnSize } from "./nodeHelpers";
import { sameBox, type Box } from "./spatialIndex";

export type Side = "top" | "bottom" | "left" | "right";
export const SIDES: readonly Side[] = ["top", "bottom", "left", "right"];

/** A handle's edge length in page pixels, border included. */
export const HANDLE_SIZE = 8;

const TITLE_CHAR = 6.6;
const DETAIL_CHAR = 5.6;
/** A standard card's chrome in page pixels: border, stripe, body padding and the gap between the body's rows. */
export const CARD_CHROME = { border: 1, stripe: 4, padX: 9, padY: 5, gap: 4 } as const;
const CHROME_X = 4 + 18 + 2;
const CLOSED_HEIGHT = 2 + 10 + 15;
const LINE = 15;
const GAP = CARD_CHROME.gap;

export interface SizeHints {
  /** Whether the details block is open at rest (a standard card's expansion). */
  detailsOpen: boolean;
  /** Rows in the parameter block, tag chips, and whether the counts row shows. */
  paramRows: number;
  hasCounts: boolean;
}

/** An estimate of a card's compact size from its text, for cards never laid out. */
/** The record fields a card's estimated size reads (with its parameter rows and counts). */
const SIZE_FIELDS = [
  "kind",
  "width",
  "height",
  "title",
  "description",
  "eventDate",
  "tags",
  "paramValues",
  "links",
  "media",
  "confidence",
] as const satisfies readonly (keyof TesNode)[];

/** Whether two records of a card hold the same values where its estimated size reads them. */
export function sameSizeFields(a: TesNode, b: TesNode): boolean {
  return SIZE_FIELDS.every((k) => a[k] === b[k]);
}

export function estimateCardSize(
  node: Pick<TesNode, "kind" | "width" | "height" | "title" | "description" | "eventDate" | "tags">,
  hints: SizeHints,
): { width: number; height: number } {
  const drawn = drawnSize(node);
  if (drawn) return drawn;
  const title = (node.title ?? "").trim();
  const width = Math.min(240, Math.max(160, Math.ceil(CHROME_X + TITLE_CHAR * title.length)));
  let height = CLOSED_HEIGHT + GAP;
  const open = hints.detailsOpen || kindInfo(node.kind).layout !== "standard";
  if (!open) return { width, height };
  const lines: number[] = [];
  if (node.eventDate) lines.push(13);
  const description = node.description ?? "";
  if (description !== "") {
    const perLine = Math.max(1, Math.floor((width - CHROME_X) / DETAIL_CHAR));
    lines.push(LINE * Math.ceil(Math.min(81, description.length) / perLine));
  }
  if (hints.paramRows > 0) lines.push(5 + hints.paramRows * LINE + (hints.paramRows - 1) * 2);
  if (node.tags.length > 0) lines.push(18);
  if (hints.hasCounts) lines.push(LINE);
  if (lines.length > 0) height += lines.reduce((a, b) => a + b, 0) + GAP * (lines.length - 1);
  return { width, height };
}

/** A handle's box relative to its card's top-left corner, centred on the side. */
export function handleBox(side: Side, width: number, height: number): Box {
  const half = HANDLE_SIZE / 2;
  switch (side) {
    case "top":
      return { x: width / 2 - half, y: -half, width: HANDLE_SIZE, height: HANDLE_SIZE };
    case "bottom":
      return { x: width / 2 - half, y: height - half, width: HANDLE_SIZE, height: HANDLE_SIZE };
    case "left":
      return { x: -half, y: height / 2 - half, width: HANDLE_SIZE, height: HANDLE_SIZE };
    default:
      return { x: width - half, y: height / 2 - half, width: HANDLE_SIZE, height: HANDLE_SIZE };
  }
}

/** The four handles in the form the canvas library takes for elements it has not measured. */
export function staticHandles(width: number, height: number) {
  return SIDES.map((side) => ({
    id: side,
    type: "source" as const,
    position: side,
    ...handleBox(side, width, height),
  }));
}

/** The point an edge leaves or enters a card's handle, as the canvas library computes it. */
export function handlePoint(card: Box, side: string | null | undefined): { x: number; y: number; side: Side } {
  // A missing side is the card's first handle.
  const s: Side = side === "bottom" || side === "left" || side === "right" ? side : "top";
  const h = handleBox(s, card.width, card.height);
  const x = card.x + h.x;
  const y = card.y + h.y;
  switch (s) {
    case "top":
      return { x: x + h.width / 2, y, side: s };
    case "bottom":
      return { x: x + h.width / 2, y: y + h.height, side: s };
    case "left":
      return { x, y: y + h.height / 2, side: s };
    default:
      return { x: x + h.width, y: y + h.height / 2, side: s };
  }
}

/** How far the canvas library's default curve reaches out of a handle towards the other end. */
function controlOffset(distance: number): number {
  return distance >= 0 ? 0.5 * distance : 0.25 * 25 * Math.sqrt(-distance);
}

type End = { x: number; y: number; side: Side };

function controlPoint(from: End, to: { x: number; y: number }): { x: number; y: number } {
  switch (from.side) {
    case "left":
      return { x: from.x - controlOffset(from.x - to.x), y: from.y };
    case "right":
      return { x: from.x + controlOffset(to.x - from.x), y: from.y };
    case "top":
      return { x: from.x, y: from.y - controlOffset(from.y - to.y) };
    default:
      return { x: from.x, y: from.y + controlOffset(to.y - from.y) };
  }
}

/** Room around an edge's points for its stroke, arrow, a spline's overshoot and a step path's offset. */
const CURVE_PAD = 40;

/** A box the whole of an edge's line lies in, in every routing mode. */
export function curveBounds(s: End, t: End, waypoints: readonly { x: number; y: number }[]): Box {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  const add = (p: { x: number; y: number }) => {
    x0 = Math.min(x0, p.x);
    y0 = Math.min(y0, p.y);
    x1 = Math.max(x1, p.x);
    y1 = Math.max(y1, p.y);
  };
  add(s);
  add(t);
  add(controlPoint(s, t));
  add(controlPoint(t, s));
  for (const w of waypoints) add(w);
  return { x: x0 - CURVE_PAD, y: y0 - CURVE_PAD, width: x1 - x0 + 2 * CURVE_PAD, height: y1 - y0 + 2 * CURVE_PAD };
}

/**
 * Each edge record's curve bounds, kept by its record while its ends' boxes stay the same: the one
 * cache of the live elements' edge index and the drawn layer's scene.
 */
const bounds = new WeakMap<object, { a: Box; b: Box; bounds: Box }>();
export function edgeCurveBounds(
  edge: {
    sourceHandle: string | null;
    targetHandle: string | null;
    waypoints?: readonly { x: number; y: number }[] | null;
  },
  a: Box,
  b: Box,
): Box {
  const old = bounds.get(edge);
  if (old && (old.a === a || sameBox(old.a, a)) && (old.b === b || sameBox(old.b, b))) return old.bounds;
  const made = curveBounds(handlePoint(a, edge.sourceHandle), handlePoint(b, edge.targetHandle), edge.waypoints ?? []);
  bounds.set(edge, { a, b, bounds: made });
  return made;
}
