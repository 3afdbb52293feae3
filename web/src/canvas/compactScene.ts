// What the compact level's drawn layer paints, as plain data: each card's box,
// colours and marks, each edge's path and stroke; and when the cached bitmap must
// be painted again, whole or where a few cards and edges changed.

import type { CardText } from "./cardText";
import { sameBox, touches, unionBox, type Box } from "./spatialIndex";

export type CardLook = "standard" | "note" | "media";

/** A ring around a card, in the order the card's own marks take precedence. */
export interface CardRing {
  color: string;
  /** Width in page pixels at zoom 1. */
  width: number;
}

export interface SceneCard {
  id: string;
  box: Box;
  z: number;
  look: CardLook;
  /** The stripe's colour on standard cards. */
  stripe: string | null;
  /** Width of the title bar, in canvas units. */
  titleWidth: number;
  /** Widths of the detail lines below the title, in canvas units. */
  detailBars: readonly number[];
  /** A standard card's text, for a layer that paints it; null on other cards. */
  text?: CardText | null;
  selected: boolean;
  dimmed: boolean;
  rings: readonly CardRing[];
}

export interface SceneEdge {
  id: string;
  /** An SVG path in canvas units. */
  path: string;
  color: string;
  width: number;
  dash: string | undefined;
  /** The arrow head's tip and angle, when it has one. */
  arrow: { x: number; y: number; angle: number } | null;
  /** 1 as drawn, 0.1 while a trace runs that does not reach it. */
  opacity: number;
  glow: boolean;
  /** A box the whole line lies in. */
  bounds: Box;
  /** The label box (drawn for every edge, also empty) and the widths of the lines it holds. */
  label: { box: Box; lines: readonly number[] };
}

export interface Scene {
  cards: readonly SceneCard[];
  edges: readonly SceneEdge[];
}

export interface View {
  x: number;
  y: number;
  zoom: number;
  width: number;
  height: number;
}

/** The part of the canvas (canvas units) a view shows. */
export function viewBox(v: View): Box {
  return { x: -v.x / v.zoom, y: -v.y / v.zoom, width: v.width / v.zoom, height: v.height / v.zoom };
}

/** A box grown by a fraction of its size and a fixed amount on every side. */
export function grow(b: Box, fraction: number, by = 0): Box {
  const dx = b.width * fraction + by;
  const dy = b.height * fraction + by;
  return { x: b.x - dx, y: b.y - dy, width: b.width + 2 * dx, height: b.height + 2 * dy };
}

export function insideBox(inner: Box, outer: Box): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  );
}

/** The cached bitmap reaches this fraction of the view beyond each of its sides. */
export const LAYER_MARGIN = 0.3;

/** What the bitmap on screen was painted from. */
export interface Painted {
  scene: Scene;
  zoom: number;
  pixelRatio: number;
  area: Box;
}

/** How far the zoom may move from the painted one while the bitmap, scaled by the view, stands in. */
const STAND_IN_ZOOM = 2;

/**
 * When the bitmap must be painted again for the wanted scene and view: "now" when
 * anything it paints changed, the pixel ratio changed, the view left the painted
 * area or the zoom moved far; "rest" after a zoom step that keeps the view inside
 * the area, once the zoom rests (the view's transform scales the bitmap until then);
 * "none" for a pan inside the area and everything the scene does not hold (which
 * cards are page elements, the pointer's place). A stand-in bitmap (shown only until
 * the full cards are on the page) is not painted again for a zoom alone.
 */
export function repaintNeed(
  painted: Painted | null,
  scene: Scene,
  view: View,
  pixelRatio: number,
  standIn = false,
): "now" | "rest" | "none" {
  if (!painted || painted.scene !== scene || painted.pixelRatio !== pixelRatio) return "now";
  if (!insideBox(viewBox(view), painted.area)) return "now";
  if (painted.zoom === view.zoom || standIn) return "none";
  const ratio = view.zoom / painted.zoom;
  return ratio > STAND_IN_ZOOM || ratio < 1 / STAND_IN_ZOOM ? "now" : "rest";
}

/** Whether the bitmap must be painted again, now or once the zoom rests. */
export function needsRepaint(painted: Painted | null, scene: Scene, view: View, pixelRatio: number): boolean {
  return repaintNeed(painted, scene, view, pixelRatio) !== "none";
}

/** A change to more than this many cards and edges, or to more than this share of the painted area, repaints all. */
const PARTIAL_CAP = 64;
const PARTIAL_SHARE = 0.25;

/** The cards and edges one scene holds and the scene it was made from does not, and the other way round. */
export interface SceneStep {
  from: Scene;
  cardsIn: readonly SceneCard[];
  cardsOut: readonly SceneCard[];
  edgesIn: readonly SceneEdge[];
  edgesOut: readonly SceneEdge[];
}

/** The step each scene was made by from the one before it, when it was followed from that one. */
const sceneSteps = new WeakMap<Scene, SceneStep>();

/** Notes that `next` is `step.from` with the given cards and edges in place of others. */
export function noteSceneStep(next: Scene, step: SceneStep): void {
  if (next !== step.from) sceneSteps.set(next, step);
}

/** What differs between two scenes: from a noted step when `next` was made from `old`, else from both lists. */
function sceneChange(old: Scene, next: Scene): Omit<SceneStep, "from"> {
  const step = sceneSteps.get(next);
  if (step && step.from === old) return step;
  const missing = <T>(list: readonly T[], from: readonly T[]): T[] => {
    const there = new Set(from);
    return list.filter((x) => !there.has(x));
  };
  const sameEdges = old.edges === next.edges;
  return {
    cardsIn: missing(next.cards, old.cards),
    cardsOut: missing(old.cards, next.cards),
    edgesIn: sameEdges ? [] : missing(next.edges, old.edges),
    edgesOut: sameEdges ? [] : missing(old.edges, next.edges),
  };
}

/**
 * The boxes to paint again when the bitmap painted from `old` is to show `next`:
 * around every card and edge that one scene holds and the other does not (unchanged
 * ones are the same objects), cards grown by `pad` for their rings. Null when so much
 * changed that a whole repaint is cheaper; an empty list when nothing did.
 */
export function changedBoxes(old: Scene, next: Scene, area: Box, pad: number): Box[] | null {
  const boxes: Box[] = [];
  const add = (b: Box) => {
    if (boxes.length <= PARTIAL_CAP && touches(b, area) && !boxes.some((o) => sameBox(o, b))) boxes.push(b);
  };
  const { cardsIn, cardsOut, edgesIn, edgesOut } = sceneChange(old, next);
  for (const c of cardsIn) add(grow(c.box, 0, pad));
  for (const c of cardsOut) add(grow(c.box, 0, pad));
  for (const e of edgesIn) add(e.bounds);
  for (const e of edgesOut) add(e.bounds);
  if (boxes.length > PARTIAL_CAP) return null;
  const covered = boxes.reduce((sum, b) => sum + b.width * b.height, 0);
  return covered > PARTIAL_SHARE * area.width * area.height ? null : boxes;
}

/** The items whose boxes touch any of the boxes, in their order: one pass, items outside all the boxes' union skipped at once. */
function touchingAny<T>(items: readonly T[], boxOf: (item: T) => Box, boxes: readonly Box[]): T[] {
  const out: T[] = [];
  const all = unionBox(boxes);
  if (!all) return out;
  const x0 = all.x;
  const y0 = all.y;
  const x1 = all.x + all.width;
  const y1 = all.y + all.height;
  for (let i = 0; i < items.length; i++) {
    const b = boxOf(items[i]);
    if (b.x > x1 || b.y > y1 || b.x + b.width < x0 || b.y + b.height < y0) continue;
    for (let j = 0; j < boxes.length; j++)
      if (touches(b, boxes[j])) {
        out.push(items[i]);
        break;
      }
  }
  return out;
}

const cardBox = (c: SceneCard) => c.box;
const edgeBounds = (e: SceneEdge) => e.bounds;

/** The part of a scene that touches any of the boxes, in its painting order. */
export function sceneWithin(scene: Scene, boxes: readonly Box[]): Scene {
  return { cards: touchingAny(scene.cards, cardBox, boxes), edges: touchingAny(scene.edges, edgeBounds, boxes) };
}

/** A move and scale on screen: a point q of an element goes to q * scale + (x, y) on the pane, in CSS pixels. */
export interface ScreenMove {
  x: number;
  y: number;
  scale: number;
}

/**
 * Where the layer's canvas, its pixels those of the bitmap painted for `painted` (a CSS pixel to
 * every pixel ratio of them), lies on the pane in a view: its top-left corner and its scale. At
 * the painted zoom the corner is on a device pixel, so the bitmap shows (and is exported) pixel
 * for pixel, within half a pixel of the view.
 */
export function layerPlacement(painted: Painted, view: View): ScreenMove {
  const scale = view.zoom / painted.zoom;
  const x = painted.area.x * view.zoom + view.x;
  const y = painted.area.y * view.zoom + view.y;
  if (scale !== 1) return { x, y, scale };
  const r = painted.pixelRatio;
  return { x: Math.round(x * r) / r, y: Math.round(y * r) / r, scale };
}

/** A move as a CSS transform, its origin the element's top-left corner. */
export function cssMove(m: ScreenMove): string {
  return `translate(${m.x}px, ${m.y}px) scale(${m.scale})`;
}
