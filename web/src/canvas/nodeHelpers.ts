// What names a node, the node kinds, and the sizes that drawing and geometry use.

import type { NodeMedia, TesNode } from "../api/types";

/** The node box in canvas units; half of it centres a new node on a point. */
export const NODE_WIDTH = 200;
export const NODE_HEIGHT = 80;
export const NODE_HALF_WIDTH = NODE_WIDTH / 2;
export const NODE_HALF_HEIGHT = NODE_HEIGHT / 2;

export type CardLayout = "standard" | "text-first" | "media-first" | "file";
export type KindIcon = "note" | "image" | "video" | "audio" | "file";

interface KindInfo {
  layout: CardLayout;
  /** Drawn size when the node stores none; none for cards that size to their content. */
  size: { width: number; height: number } | null;
  resizable: boolean;
  icon: KindIcon | null;
}

/** The node kinds; any other kind draws as "standard". */
export const KINDS: Record<string, KindInfo> = {
  standard: { layout: "standard", size: null, resizable: false, icon: null },
  note: { layout: "text-first", size: { width: 220, height: 120 }, resizable: true, icon: "note" },
  image: { layout: "media-first", size: { width: 220, height: 160 }, resizable: true, icon: "image" },
  video: { layout: "media-first", size: { width: 260, height: 168 }, resizable: true, icon: "video" },
  audio: { layout: "media-first", size: null, resizable: false, icon: "audio" },
  file: { layout: "file", size: { width: 200, height: 150 }, resizable: true, icon: "file" },
};

export function kindInfo(kind: string | null | undefined): KindInfo {
  return (kind && Object.hasOwn(KINDS, kind) && KINDS[kind]) || KINDS.standard;
}

type SizedNode = Pick<TesNode, "kind" | "width" | "height">;

/** The size a card is drawn at, or null for cards that size themselves to their content. */
export function drawnSize(node: SizedNode): { width: number; height: number } | null {
  const size = kindInfo(node.kind).size;
  if (!size) return null;
  return { width: node.width ?? size.width, height: node.height ?? size.height };
}

type MediaLike = Pick<NodeMedia, "mediaType" | "showOnCard">;

/** The media item that media and file cards show in their main area, or null. */
export function primaryMedia<M extends MediaLike>(node: { kind: string; media: readonly M[] }): M | null {
  const layout = kindInfo(node.kind).layout;
  if (layout === "media-first") return node.media.find((m) => m.showOnCard !== false) ?? node.media[0] ?? null;
  if (layout === "file") return node.media.find((m) => m.mediaType === "file") ?? node.media[0] ?? null;
  return null;
}

/** The text cut to its first `limit` code points and "…" when it is longer. */
export function cutText(text: string, limit: number): string {
  const chars = Array.from(text);
  return chars.length > limit ? chars.slice(0, limit).join("") + "…" : text;
}

const KIND_WORDS: Record<string, string> = { note: "note", image: "image", video: "video", audio: "audio" };

/** The word after "Untitled " for a node of this kind ("node" for standard, file and unknown kinds). */
export function kindWord(kind: string | null | undefined): string {
  return (kind && KIND_WORDS[kind]) || "node";
}

const LABEL_LIMIT = 60;

type LabelledNode = Pick<TesNode, "title" | "description" | "kind"> & {
  media: ReadonlyArray<{ label: string | null }>;
};

/**
 * The text that names a node: its trimmed title, else the first non-blank media
 * label, else the first non-blank description line (60 characters at most),
 * else "Untitled " and the kind word.
 */
export function displayLabel(node: LabelledNode): string {
  const title = (node.title ?? "").trim();
  if (title !== "") return title;
  for (const item of node.media ?? []) {
    const label = (item.label ?? "").trim();
    if (label !== "") return label;
  }
  for (const line of (node.description ?? "").split(/\r?\n/)) {
    const text = line.trim();
    if (text === "") continue;
    return cutText(text, LABEL_LIMIT);
  }
  return `Untitled ${kindWord(node.kind)}`;
}

/** What a card's place and stacking are: a record moved or raised differs from its last one only there. */
const PLACE_FIELDS = new Set(["x", "y", "zOrder"]);

/** Whether two records of a card hold the same values but for their place and stacking. */
export function sameButPlace(a: TesNode, b: TesNode): boolean {
  if (a === b) return true;
  const x = a as unknown as Record<string, unknown>;
  const y = b as unknown as Record<string, unknown>;
  let fields = 0;
  for (const k in y) {
    fields++;
    if (!PLACE_FIELDS.has(k) && x[k] !== y[k]) return false;
  }
  for (const k in x) if (k in y) fields--;
  return fields === 0;
}
