// What a card's details block shows: the cut description, the parameter rows
// and the counts row; and the glyphs of a standard card's title row toggles.

import type { NodeParamDef, TesNode } from "../api/types";
import { cutText } from "./nodeHelpers";

const DESCRIPTION_LIMIT = 80;

export function cardDescription(description: string | null | undefined): string | null {
  if (description == null || description === "") return null;
  return cutText(description, DESCRIPTION_LIMIT);
}

export interface ParamRow {
  defId: string;
  label: string;
  value: string;
}

/** The values shown on the card, in the definitions' `sortOrder`, with their display text. */
export function paramRows(node: Pick<TesNode, "paramValues">, defs: readonly NodeParamDef[]): ParamRow[] {
  const rows: { row: ParamRow; order: number }[] = [];
  for (const def of defs) {
    const pv = node.paramValues.find((v) => v.paramDefId === def.id);
    if (!pv || !pv.showOnCard || pv.value == null || pv.value === "") continue;
    rows.push({
      row: { defId: def.id, label: def.displayName, value: valueText(def, pv.value) },
      order: def.sortOrder,
    });
  }
  return rows.sort((a, b) => a.order - b.order).map((r) => r.row);
}

function valueText(def: NodeParamDef, value: string): string {
  if (def.paramType === "select" || def.paramType === "select_color")
    return def.options.find((o) => o.valueSlug === value)?.label ?? value;
  if (def.paramType === "boolean") return value === "true" ? "Yes" : "No";
  return value;
}

export type CountItem =
  | { kind: "links" | "images" | "videos" | "audio"; count: number }
  | { kind: "connections"; text: string; tooltip: string }
  | { kind: "confidence"; text: string }
  | { kind: "captured" };

/** The counts row in its order; empty when nothing applies. */
export function countItems(
  node: Pick<TesNode, "links" | "media" | "confidence">,
  connections: number,
  captured: boolean,
): CountItem[] {
  const items: CountItem[] = [];
  if (node.links.length > 0) items.push({ kind: "links", count: node.links.length });
  const shown = node.media.filter((m) => m.showOnCard !== false);
  for (const [kind, type] of [
    ["images", "image"],
    ["videos", "video"],
    ["audio", "audio"],
  ] as const) {
    const count = shown.filter((m) => m.mediaType === type).length;
    if (count > 0) items.push({ kind, count });
  }
  if (connections > 0)
    items.push({
      kind: "connections",
      text: `⇄ ${connections}`,
      tooltip: `${connections} connection${connections === 1 ? "" : "s"}`,
    });
  if (node.confidence != null) items.push({ kind: "confidence", text: `${node.confidence}%` });
  if (captured) items.push({ kind: "captured" });
  return items;
}

const COUNT_GLYPHS = { links: "🔗", images: "▣", videos: "▶", audio: "♪" } as const;

/** A counts row entry's text. */
export function countLabel(item: CountItem): string {
  switch (item.kind) {
    case "connections":
    case "confidence":
      return item.text;
    case "captured":
      return "🔒";
    default:
      return `${COUNT_GLYPHS[item.kind]} ${item.count}`;
  }
}

/** The title row's toggles of a standard card, left to right: pin, keep expanded. */
export const PIN_GLYPH = "⊙";
export const EXPAND_GLYPH = "⤢";
