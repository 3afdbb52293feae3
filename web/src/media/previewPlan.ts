// What a file card's preview loads, decided from the item alone.

import type { NodeMedia } from "../api/types";
import { fileNameOf, hasOfficeThumbnail, isMarkdownFile, previewKindOf } from "../files/fileKinds";

export type PreviewSource =
  | { kind: "icon" }
  | { kind: "image"; url: string }
  | { kind: "pdf"; path: string }
  | { kind: "pdf"; url: string }
  | { kind: "text"; path: string; markdown: boolean }
  | { kind: "office"; path: string };

type PreviewItem = Pick<NodeMedia, "label" | "src" | "srcType">;

/** The name that decides the preview: the label when there is one, else the file name of the source. */
export function previewName(item: PreviewItem): string {
  return item.label ? item.label : fileNameOf(item.src);
}

/**
 * The preview of an item at `url` (from `mediaUrlOf`). Files on this machine are
 * read through native commands; in a guest workspace a file's source is a path on
 * the host, so only its address is used.
 */
export function previewSourceOf(item: PreviewItem, url: string, showThumbnail: boolean, guest: boolean): PreviewSource {
  if (!showThumbnail) return { kind: "icon" };
  const name = previewName(item);
  const local = item.srcType === "file" && !guest;
  switch (previewKindOf(name)) {
    case "image":
      return { kind: "image", url };
    case "pdf":
      return local ? { kind: "pdf", path: item.src } : { kind: "pdf", url };
    case "text":
      return local ? { kind: "text", path: item.src, markdown: isMarkdownFile(name) } : { kind: "icon" };
    case "office":
      return local && hasOfficeThumbnail(name) ? { kind: "office", path: item.src } : { kind: "icon" };
    default:
      return { kind: "icon" };
  }
}

/** One text per source: loads are tied to it, and a result for another key is dropped. */
export function previewKey(source: PreviewSource): string {
  return JSON.stringify(source);
}
