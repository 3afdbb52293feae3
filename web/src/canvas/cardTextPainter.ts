// Paints the cards' text on the drawn layer in the fonts and colours of their page elements:
// titles, toggles and counts rows laid out by cardText.ts, measured once per text and font;
// and the dim handles on the cards' sides.

import { handleBox, SIDES } from "./cardBoxes";
import { cardTextLayout, type FontBoxes, type PlacedText, type TextRole } from "./cardText";
import type { SceneCard } from "./compactScene";

export interface CardFonts {
  font: Record<TextRole, string>;
  boxes: FontBoxes;
  measure: (role: TextRole, text: string) => number;
}

const COLOR = { title: "#d2d2d2", toggle: "#ffb000", meta: "#949494", muted: "#a0a0a0", captured: "#00b0c8" };
const CAPTURED_ALPHA = 0.55;

let made: CardFonts | null = null;

/** The card fonts as the page resolves them, made once. */
export function cardFonts(): CardFonts | null {
  if (made) return made;
  const ctx = document.createElement("canvas").getContext("2d");
  if (!ctx) return null;
  const root = getComputedStyle(document.documentElement);
  const ui = root.getPropertyValue("--font-ui").trim() || "sans-serif";
  const mono = root.getPropertyValue("--font-mono").trim() || "monospace";
  const font: Record<TextRole, string> = { title: `600 12px ${ui}`, toggle: `12px ${ui}`, meta: `10px ${mono}` };
  const widths = new Map<string, number>();
  const measure = (role: TextRole, text: string) => {
    const key = role + "\u0000" + text;
    let w = widths.get(key);
    if (w === undefined) {
      ctx.font = font[role];
      w = ctx.measureText(text).width;
      widths.set(key, w);
    }
    return w;
  };
  const box = (role: TextRole, size: number) => {
    ctx.font = font[role];
    const m = ctx.measureText("Hg");
    // Engines without font box metrics: a usual sans-serif's proportions.
    return { ascent: m.fontBoundingBoxAscent ?? 0.93 * size, descent: m.fontBoundingBoxDescent ?? 0.24 * size };
  };
  made = { font, boxes: { title: box("title", 12), toggle: box("toggle", 12), meta: box("meta", 10) }, measure };
  return made;
}

/** Laid-out text per scene card, while the card is the same object. */
const layouts = new WeakMap<SceneCard, PlacedText[]>();

function layoutOf(card: SceneCard, fonts: CardFonts): PlacedText[] {
  let placed = layouts.get(card);
  if (!placed) {
    placed = card.text ? cardTextLayout(card.box, card.text, fonts.boxes, fonts.measure) : [];
    layouts.set(card, placed);
  }
  return placed;
}

/** The text of cards that do not overlap, each font and colour set once. */
export function paintCardTexts(ctx: CanvasRenderingContext2D, cards: readonly SceneCard[], fonts: CardFonts) {
  const groups = new Map<string, PlacedText[]>();
  for (const card of cards) {
    if (!card.text) continue;
    const alpha = card.dimmed ? 0.22 : 1;
    for (const p of layoutOf(card, fonts)) {
      const key = `${p.role}|${p.tone ?? ""}|${alpha}`;
      const g = groups.get(key);
      if (g) g.push(p);
      else groups.set(key, [p]);
    }
  }
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";
  for (const [key, placed] of groups) {
    const [role, tone, alpha] = key.split("|");
    ctx.font = fonts.font[role as TextRole];
    ctx.fillStyle = tone ? COLOR[tone as "muted" | "captured"] : COLOR[role as TextRole];
    ctx.globalAlpha = Number(alpha) * (tone === "captured" ? CAPTURED_ALPHA : 1);
    for (const p of placed) ctx.fillText(p.text, p.x, p.y);
  }
  ctx.globalAlpha = 1;
}

/** A handle at rest: a face in a 1-pixel border, the whole at a fraction of its opacity. */
const HANDLE_FACE = "#585858";
const HANDLE_BORDER = "#0c0c0c";
const HANDLE_ALPHA = 0.3;

/** The four side handles of cards that do not overlap, as the page shows them at rest. */
export function paintHandles(ctx: CanvasRenderingContext2D, cards: readonly SceneCard[]) {
  for (const dimmed of [false, true]) {
    const border = new Path2D();
    const face = new Path2D();
    let any = false;
    for (const card of cards) {
      if (card.dimmed !== dimmed) continue;
      any = true;
      const { x, y, width, height } = card.box;
      for (const side of SIDES) {
        const h = handleBox(side, width, height);
        border.rect(x + h.x, y + h.y, h.width, h.height);
        border.rect(x + h.x + 1, y + h.y + h.height - 1, h.width - 2, -(h.height - 2));
        face.rect(x + h.x + 1, y + h.y + 1, h.width - 2, h.height - 2);
      }
    }
    if (!any) continue;
    ctx.globalAlpha = HANDLE_ALPHA * (dimmed ? 0.22 : 1);
    ctx.fillStyle = HANDLE_BORDER;
    ctx.fill(border, "evenodd");
    ctx.fillStyle = HANDLE_FACE;
    ctx.fill(face);
  }
  ctx.globalAlpha = 1;
}
