// Planning a drop on the canvas: where it lands (a card, a region or the pane),
// what each dropped path or link becomes, and where a new card goes.

import { fileNameOf, mediaKindOf, type MediaKind } from "../files/fileKinds";

export interface Point {
  x: number;
  y: number;
}

export type DropTarget = { kind: "node"; id: string } | { kind: "region" } | { kind: "pane" };

/** The label the workspace shows over the canvas while a drag can be dropped. */
export const DROP_LABEL = "Drop image, video, or audio to add";
export const DROP_FAILED = "Could not add dropped file";
/** Each further new card of one drop is moved this far on both axes. */
export const DROP_STEP = 28;
/** Half the default card box: a card dropped on a region is centred on the point. */
const HALF_CARD = { x: 100, y: 40 };

/** A physical position of a desktop drop in page coordinates. */
export function pagePoint(position: Point, ratio: number | undefined): Point {
  const r = ratio || 1;
  return { x: position.x / r, y: position.y / r };
}

/**
 * Where a point lands: the nearest canvas element around the element under it names a
 * node or a region, or else the pane. Null when the element lies outside the canvas.
 */
export function dropTargetOf(
  element: Element | null,
  root: Element | null,
  nodeIds: ReadonlySet<string>,
  regionIds: ReadonlySet<string>,
): DropTarget | null {
  if (!element || !root || !root.contains(element)) return null;
  const id = element.closest(".react-flow__node")?.getAttribute("data-id");
  if (id && nodeIds.has(id)) return { kind: "node", id };
  if (id && regionIds.has(id)) return { kind: "region" };
  return { kind: "pane" };
}

/** Where the index-th new card of a drop goes. */
export function droppedCardPosition(point: Point, overRegion: boolean, index: number): Point {
  const base = overRegion ? { x: point.x - HALF_CARD.x, y: point.y - HALF_CARD.y } : point;
  return { x: base.x + index * DROP_STEP, y: base.y + index * DROP_STEP };
}

/** One dropped item: a media item added to a card, or a new card of its kind. */
export type DropStep =
  | { join: string; label: string; src: string; srcType: string; mediaType: MediaKind }
  | { join: null; kind: MediaKind | "file"; label: string; src: string; srcType: string };

/** What a dropped file or link becomes on the target. */
export function dropStep(target: DropTarget, src: string, srcType: "file" | "url"): DropStep {
  const kind = mediaKindOf(src);
  const label = srcType === "file" || !kind ? fileNameOf(src) : "";
  if (kind && target.kind === "node") return { join: target.id, label, src, srcType, mediaType: kind };
  return { join: null, kind: kind ?? "file", label, src, srcType };
}

const ONE_WEB_URL = /^https?:\/\/\S+$/i;

/**
 * The link of a page drag: the first line of the uri-list that is not empty and not a
 * comment, or else the plain text when it is one http(s) URL; null without one.
 */
export function linkOf(uriList: string, plain: string): string | null {
  for (const line of uriList.split(/\r?\n/)) {
    const t = line.trim();
    if (t !== "" && !t.startsWith("#")) return t;
  }
  const text = plain.trim();
  return ONE_WEB_URL.test(text) ? text : null;
}
