// The node panel's media as plain values: rows waiting to be added, names,
// order moves, dialog filters and what an addition or an edit sends.

import type { AddMediaInput, NodeMedia, TesNode } from "../../api/types";
import type { DialogFilter } from "../../shell/shell";

export type MediaType = "image" | "video" | "audio" | "file";

/** A media item the user is about to add. */
export interface PendingMediaRow {
  tempId: string;
  mediaType: MediaType;
  srcType: "file" | "url";
  src: string;
  label: string;
}

/** A media item's source while it is edited. */
export interface MediaEditValues {
  src: string;
  srcType: string;
  label: string;
}

const MEDIA_KINDS: readonly string[] = ["image", "video", "audio", "file"];

const EXTENSIONS: Record<string, string[]> = {
  image: ["jpg", "jpeg", "png", "gif", "webp", "svg", "bmp", "avif"],
  video: ["mp4", "webm", "mov", "avi", "mkv", "m4v"],
  audio: ["mp3", "wav", "ogg", "flac", "aac", "m4a", "opus"],
};

/** The file dialog's filter for a media type; a plain file has none. */
export function dialogFilters(mediaType: string): DialogFilter[] | undefined {
  const extensions = EXTENSIONS[mediaType];
  if (!extensions) return undefined;
  return [{ name: mediaType[0].toUpperCase() + mediaType.slice(1), extensions }];
}

export function pendingRow(mediaType: MediaType): PendingMediaRow {
  return { tempId: crypto.randomUUID(), mediaType, srcType: "file", src: "", label: "" };
}

/** A media node without media opens with one row of its own type. */
export function initialPendingRows(node: TesNode | null): PendingMediaRow[] {
  if (!node || !MEDIA_KINDS.includes(node.kind) || node.media.length > 0) return [];
  return [pendingRow(node.kind as MediaType)];
}

/** The name a media item is listed under. */
export function mediaName(item: Pick<NodeMedia, "label" | "src">, editLabel: string | null): string {
  if (editLabel) return editLabel;
  if (item.label) return item.label;
  return item.src.split(/[/\\]/).pop() ?? item.src;
}

/** The list with the item swapped with its neighbour; unchanged at either end. */
export function moveItem<T extends { id: string }>(list: readonly T[], id: string, direction: "up" | "down"): T[] {
  const next = [...list];
  const i = next.findIndex((m) => m.id === id);
  const j = direction === "up" ? i - 1 : i + 1;
  if (i < 0 || j < 0 || j >= next.length) return next;
  [next[i], next[j]] = [next[j], next[i]];
  return next;
}

/** What adding a row sends; null while its source is blank. */
export function mediaInput(nodeId: string, row: PendingMediaRow): AddMediaInput | null {
  const src = row.src.trim();
  if (src === "") return null;
  return { nodeId, label: row.label.trim(), src, srcType: row.srcType, mediaType: row.mediaType, showOnCard: true };
}
