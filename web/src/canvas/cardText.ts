// Where a standard card's text lies, as its page element lays it out, for the drawn layer that
// paints the cards while the view moves: the title row (the title cut with an ellipsis to the room
// the toggles leave it, then the toggles) and, when the details are open and hold nothing but the
// counts row, that row. Which cards the layer paints as they look on the page.

import type { TesNode } from "../api/types";
import { CARD_CHROME } from "./cardBoxes";
import { cardDescription, countLabel, EXPAND_GLYPH, paramRows, PIN_GLYPH, type CountItem } from "./cardContent";
import type { NodeParamDef } from "../api/types";
import { kindInfo } from "./nodeHelpers";
import type { Box } from "./spatialIndex";

export const ELLIPSIS = "…";

/** The fonts of a card's text: the title, the toggles, the counts row. */
export type TextRole = "title" | "toggle" | "meta";

/** The width of a text in a role's font, in page pixels. */
export type Measure = (role: TextRole, text: string) => number;

/** A font's ascent and descent: at line-height normal its line box is their sum. */
export interface FontBox {
  ascent: number;
  descent: number;
}

export type FontBoxes = Record<TextRole, FontBox>;

/** The title row's toggles of a standard card, left to right. */
export const TOGGLES = [PIN_GLYPH, EXPAND_GLYPH] as const;
/** A toggle's padding on each side and its line box (line-height 1 at 12px). */
const TOGGLE_PAD = 2;
const TOGGLE_LINE = 12;
/** The gap between the counts row's entries. */
const META_GAP = 8;

/**
 * The text as CSS's ellipsis shows it in `room`: whole when it fits, else its longest start
 * (in code points) that fits with an ellipsis after it, else the ellipsis alone.
 */
export function fitText(text: string, room: number, measure: (text: string) => number): string {
  if (measure(text) <= room) return text;
  const chars = [...text];
  let lo = 0;
  let hi = chars.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (measure(chars.slice(0, mid).join("") + ELLIPSIS) <= room) lo = mid;
    else hi = mid - 1;
  }
  return chars.slice(0, lo).join("") + ELLIPSIS;
}

/** A run of text to paint: its left end on the baseline, in canvas units. */
export interface PlacedText {
  role: TextRole;
  text: string;
  x: number;
  y: number;
  /** Counts row entries other than the plain ones: the confidence and the lock. */
  tone?: "muted" | "captured";
}

/** What a card's text is made from: its title and, when only the counts row is in its details, that row. */
export interface CardText {
  title: string;
  /** Null when the details hold more than the counts row (the layer paints those as bars). */
  counts: readonly CountItem[] | null;
}

/**
 * Whether a standard card's details block holds nothing but its counts row (or nothing): no badge
 * or date header, description, parameter rows, tags or media.
 */
export function onlyCounts(
  node: Pick<TesNode, "eventDate" | "description" | "tags" | "media" | "paramValues">,
  badge: string | null,
  paramDefs: readonly NodeParamDef[],
): boolean {
  return (
    badge === null &&
    !node.eventDate &&
    cardDescription(node.description) === null &&
    node.tags.length === 0 &&
    !node.media.some((m) => m.showOnCard !== false) &&
    paramRows(node, paramDefs).length === 0
  );
}

/** Whether the layer paints the card as its page element looks: a standard card, its details closed or only counts. */
export function paintsAsOnPage(node: Pick<TesNode, "kind">, open: boolean, only: boolean): boolean {
  return kindInfo(node.kind).layout === "standard" && (!open || only);
}

/**
 * The text of a standard card (stripe on its left) in its box, as the page lays it out: the
 * title row, and the counts row when `text.counts` is given and the box has room for it (the
 * details are open).
 */
export function cardTextLayout(box: Box, text: CardText, fonts: FontBoxes, measure: Measure): PlacedText[] {
  const { border, stripe, padX, padY, gap } = CARD_CHROME;
  const left = box.x + border + stripe + padX;
  const right = box.x + box.width - border - padX;
  const rowTop = box.y + border + padY;
  const line = (f: FontBox) => f.ascent + f.descent;
  const rowHeight = Math.max(line(fonts.title), TOGGLE_LINE);
  const out: PlacedText[] = [];
  // The toggles from the right end, each its glyph and padding, a gap before each.
  let end = right;
  const toggleTop = rowTop + (rowHeight - TOGGLE_LINE) / 2;
  const toggleBaseline = toggleTop + (TOGGLE_LINE - line(fonts.toggle)) / 2 + fonts.toggle.ascent;
  for (let i = TOGGLES.length - 1; i >= 0; i--) {
    const w = measure("toggle", TOGGLES[i]);
    end -= w + 2 * TOGGLE_PAD;
    out.push({ role: "toggle", text: TOGGLES[i], x: end + TOGGLE_PAD, y: toggleBaseline });
    end -= gap;
  }
  out.reverse();
  const title = fitText(text.title, end - left, (t) => measure("title", t));
  const titleBaseline = rowTop + (rowHeight - line(fonts.title)) / 2 + fonts.title.ascent;
  if (title !== "") out.unshift({ role: "title", text: title, x: left, y: titleBaseline });
  const counts = text.counts;
  const top = rowTop + rowHeight + gap;
  // Closed details have no height: the box ends under the title row.
  if (!counts || counts.length === 0 || top + line(fonts.meta) > box.y + box.height - border - padY + 0.5) return out;
  const labels = counts.map(countLabel);
  const widths = labels.map((l) => measure("meta", l));
  const used = widths.reduce((a, b) => a + b, 0) + META_GAP * (widths.length - 1);
  // The confidence entry has an automatic left margin: it and what follows sit at the right end.
  const pushed = counts.findIndex((c) => c.kind === "confidence");
  let x = left;
  for (let i = 0; i < labels.length; i++) {
    if (i === pushed) x += Math.max(0, right - left - used);
    const kind = counts[i].kind;
    const tone = kind === "confidence" ? "muted" : kind === "captured" ? "captured" : undefined;
    out.push({ role: "meta", text: labels[i], x, y: top + fonts.meta.ascent, ...(tone ? { tone } : {}) });
    x += widths[i] + META_GAP;
  }
  return out;
}
