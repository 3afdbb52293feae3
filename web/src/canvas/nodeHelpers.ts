// What names a node, and the node box that geometry uses for unsized nodes.

import type { TesNode } from "../api/types";

/** The node box in canvas units; half of it centres a new node on a point. */
export const NODE_WIDTH = 200;
export const NODE_HEIGHT = 80;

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
    const chars = Array.from(text);
    return chars.length > LABEL_LIMIT ? chars.slice(0, LABEL_LIMIT).join("") + "…" : text;
  }
  return `Untitled ${kindWord(node.kind)}`;
}
