// The minimap: every card and region in its colour, drawn on a small canvas, under
// the mask that shows where the view is. It sees every element, also those that
// exist only in the drawn layer, and follows the view without a render per move.

import { Panel, useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useLatest } from "../util/useLatest";
import { currentView } from "./CompactLayer";
import { layerContext } from "./compactPainter";
import { insideBox, viewBox } from "./compactScene";
import { touches, unionBox, type Box } from "./spatialIndex";
import type { TesNode, TesRegion } from "../api/types";
import { changeCap, changedSince, changedSpan, spanSize } from "./listChanges";

const WIDTH = 200;
const HEIGHT = 150;
/** Room around the drawn bounds, in minimap pixels. */
const OFFSET = 5;

export interface MinimapItem {
  box: Box;
  color: string;
}

export interface MinimapInputs {
  regions: readonly TesRegion[];
  regionBoxes: ReadonlyMap<string, Box>;
  nodes: readonly TesNode[];
  boxes: ReadonlyMap<string, Box>;
  colorOf: (node: TesNode) => string;
}

/** The minimap's items with what they were made from: the regions' first, then one per node in order. */
export interface MinimapState extends MinimapInputs {
  items: readonly MinimapItem[];
}

export const NO_MINIMAP: MinimapState = {
  regions: [],
  regionBoxes: new Map(),
  nodes: [],
  boxes: new Map(),
  colorOf: () => "",
  items: [],
};

/**
 * The items brought up to date: with the same regions and colours, the items of a changed stretch of the
 * nodes and of cards whose boxes changed are made again, the rest kept.
 */
export function followMinimapItems(last: MinimapState, i: MinimapInputs): MinimapState {
  const { regions, regionBoxes, nodes, boxes, colorOf } = i;
  if (last.nodes === nodes && last.boxes === boxes && last.regions === regions && last.colorOf === colorOf)
    if (last.regionBoxes === regionBoxes) return last;
  const itemOf = (n: TesNode): MinimapItem => ({ box: boxes.get(n.id)!, color: colorOf(n) });
  const changed = changedSince(last.boxes, boxes);
  const span = changedSpan(last.nodes, nodes);
  const whole =
    !changed ||
    last.regions !== regions ||
    last.regionBoxes !== regionBoxes ||
    last.colorOf !== colorOf ||
    last.items.length !== last.regions.length + last.nodes.length ||
    spanSize(span) + changed.size > changeCap(nodes.length);
  if (whole)
    return {
      ...i,
      items: [
        ...regions.map((r) => ({ box: regionBoxes.get(r.id)!, color: r.color || "#333333" })),
        ...nodes.map(itemOf),
      ],
    };
  const r = regions.length;
  const items = span
    ? [
        ...last.items.slice(0, r + span.start),
        ...nodes.slice(span.start, span.nextEnd).map(itemOf),
        ...last.items.slice(r + span.lastEnd),
      ]
    : [...last.items];
  if (changed.size > 0) nodes.forEach((n, k) => changed.has(n.id) && (items[r + k] = itemOf(n)));
  return { ...i, items };
}

/** The canvas box the minimap shows: the items and the view, centred, with a margin. */
export function minimapViewBox(items: Box | null, view: Box): Box {
  const b = unionBox(items ? [items, view] : [view]) ?? view;
  const scale = Math.max(b.width / WIDTH, b.height / HEIGHT);
  const w = scale * WIDTH;
  const h = scale * HEIGHT;
  const offset = OFFSET * scale;
  return {
    x: b.x - (w - b.width) / 2 - offset,
    y: b.y - (h - b.height) / 2 - offset,
    width: w + 2 * offset,
    height: h + 2 * offset,
  };
}

/** The smallest box holding every item's box, or null for none; one pass, no list made. */
export function itemsBounds(items: readonly MinimapItem[]): Box | null {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (let i = 0; i < items.length; i++) {
    const b = items[i].box;
    if (b.x < x0) x0 = b.x;
    if (b.y < y0) y0 = b.y;
    if (b.x + b.width > x1) x1 = b.x + b.width;
    if (b.y + b.height > y1) y1 = b.y + b.height;
  }
  return x0 === Infinity ? null : { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

/** The items painted on a bitmap: its canvas, the canvas box it covers and its pixels per canvas unit. */
export interface MinimapBitmap {
  canvas: HTMLCanvasElement;
  bounds: Box;
  k: number;
}

/** What the minimap paints with: a 2D context's few calls. */
export type MinimapContext = Pick<
  CanvasRenderingContext2D,
  "setTransform" | "fillRect" | "clearRect" | "save" | "restore" | "beginPath" | "rect" | "clip" | "fillStyle"
>;

/** Fills the items' boxes in their order, each colour set once per run of items that share it. */
function fillItems(ctx: MinimapContext, items: readonly MinimapItem[]) {
  let fill = "";
  for (const item of items) {
    if (item.color !== fill) ctx.fillStyle = fill = item.color;
    ctx.fillRect(item.box.x, item.box.y, item.box.width, item.box.height);
  }
}

/** The items painted over their own bounds on a canvas of at most the given size. */
function paintItems(items: readonly MinimapItem[], maxWidth: number, maxHeight: number): MinimapBitmap | null {
  const bounds = itemsBounds(items);
  if (!bounds || bounds.width <= 0 || bounds.height <= 0) return null;
  const k = Math.min(maxWidth / bounds.width, maxHeight / bounds.height);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.ceil(bounds.width * k));
  canvas.height = Math.max(1, Math.ceil(bounds.height * k));
  const ctx = layerContext(canvas);
  if (!ctx) return null;
  ctx.setTransform(k, 0, 0, k, -bounds.x * k, -bounds.y * k);
  fillItems(ctx, items);
  return { canvas, bounds, k };
}

/** A change of more items than this paints the whole bitmap again. */
const PATCH_CAP = 64;

/**
 * The canvas boxes to paint again on a bitmap of `bounds` at `k` pixels a unit, painted from `last`, to show
 * `next`: the places of the items one list holds and the other does not, grown to whole pixels and one
 * more. Null when the bitmap is to be painted whole: too many items changed, or an item reaches past it.
 */
export function minimapPatch(
  last: readonly MinimapItem[],
  next: readonly MinimapItem[],
  bounds: Box,
  k: number,
): Box[] | null {
  const span = changedSpan(last, next);
  if (!span) return [];
  let gone: MinimapItem[];
  let made: MinimapItem[];
  if (spanSize(span) <= PATCH_CAP) {
    gone = last.slice(span.start, span.lastEnd);
    made = next.slice(span.start, span.nextEnd);
  } else if (last.length === next.length) {
    // Items replaced here and there (cards whose boxes changed): the differing places, as long as they are few.
    gone = [];
    made = [];
    for (let i = span.start; i < span.nextEnd; i++)
      if (last[i] !== next[i] && gone.push(last[i]) + made.push(next[i]) > PATCH_CAP) return null;
  } else return null;
  if (made.some((item) => !insideBox(item.box, bounds))) return null;
  const area = { x: 0, y: 0, width: Math.ceil(bounds.width * k), height: Math.ceil(bounds.height * k) };
  const boxes: Box[] = [];
  for (const item of [...gone, ...made]) {
    const b = item.box;
    const x0 = Math.max(area.x, Math.floor((b.x - bounds.x) * k) - 1);
    const y0 = Math.max(area.y, Math.floor((b.y - bounds.y) * k) - 1);
    const x1 = Math.min(area.width, Math.ceil((b.x + b.width - bounds.x) * k) + 1);
    const y1 = Math.min(area.height, Math.ceil((b.y + b.height - bounds.y) * k) + 1);
    if (x1 <= x0 || y1 <= y0) continue;
    boxes.push({ x: bounds.x + x0 / k, y: bounds.y + y0 / k, width: (x1 - x0) / k, height: (y1 - y0) / k });
  }
  return boxes;
}

/** Paints the boxes of the bitmap again from the items: each box cleared, then every item touching it filled, clipped to it. */
export function repaintBoxes(
  ctx: MinimapContext,
  bitmap: Pick<MinimapBitmap, "bounds" | "k">,
  items: readonly MinimapItem[],
  boxes: readonly Box[],
) {
  const { bounds, k } = bitmap;
  for (const box of boxes) {
    const within: MinimapItem[] = [];
    for (let i = 0; i < items.length; i++) if (touches(items[i].box, box)) within.push(items[i]);
    ctx.save();
    ctx.setTransform(k, 0, 0, k, -bounds.x * k, -bounds.y * k);
    ctx.beginPath();
    ctx.rect(box.x, box.y, box.width, box.height);
    ctx.clip();
    ctx.clearRect(box.x, box.y, box.width, box.height);
    fillItems(ctx, within);
    ctx.restore();
  }
}

export function CanvasMinimap({ items, maskColor }: { items: readonly MinimapItem[]; maskColor: string }) {
  const { viewportStore } = useReactFlowStoreApi();
  const svgRef = useRef<SVGSVGElement>(null);
  const maskRef = useRef<SVGPathElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const latest = useLatest(items);
  const redraw = useRef<() => void>(() => {});

  useEffect(() => {
    let drawnKey = "";
    let drawnItems: readonly MinimapItem[] | null = null;
    let bitmap: MinimapBitmap | null = null;
    // The items' bounds, found once per list.
    let boundsOf: readonly MinimapItem[] | null = null;
    let itemBounds: Box | null = null;
    redraw.current = () => {
      const svg = svgRef.current;
      const mask = maskRef.current;
      const canvas = canvasRef.current;
      if (!svg || !mask || !canvas) return;
      const view = currentView(viewportStore.getState());
      if (view.width === 0) return;
      const shown = viewBox(view);
      const all = latest.current;
      if (all !== boundsOf) {
        boundsOf = all;
        itemBounds = itemsBounds(all);
      }
      const box = minimapViewBox(itemBounds, shown);
      const key = `${box.x},${box.y},${box.width},${box.height}`;
      svg.setAttribute("viewBox", key);
      const o = box.width * 0.1;
      mask.setAttribute(
        "d",
        `M${box.x - o},${box.y - o}h${box.width + 2 * o}v${box.height + 2 * o}h${-box.width - 2 * o}z` +
          `M${shown.x},${shown.y}h${shown.width}v${shown.height}h${-shown.width}z`,
      );
      if (key === drawnKey && drawnItems === all) return;
      drawnKey = key;
      const ratio = window.devicePixelRatio || 1;
      if (canvas.width !== WIDTH * ratio) canvas.width = WIDTH * ratio;
      if (canvas.height !== HEIGHT * ratio) canvas.height = HEIGHT * ratio;
      const ctx = layerContext(canvas);
      if (!ctx) return;
      // The items are drawn once into a bitmap of their own bounds; each view change only places it, and a
      // change of a few items paints their places on it again.
      if (drawnItems !== all) {
        const patch = bitmap && drawnItems ? minimapPatch(drawnItems, all, bitmap.bounds, bitmap.k) : null;
        const into = patch && bitmap ? layerContext(bitmap.canvas) : null;
        if (patch && bitmap && into) repaintBoxes(into, bitmap, all, patch);
        else bitmap = paintItems(all, WIDTH * ratio * 2, HEIGHT * ratio * 2);
        drawnItems = all;
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      if (!bitmap) return;
      const k = (WIDTH * ratio) / box.width;
      const b = bitmap.bounds;
      ctx.drawImage(bitmap.canvas, (b.x - box.x) * k, (b.y - box.y) * k, b.width * k, b.height * k);
    };
    const stop = viewportStore.subscribe(() => redraw.current());
    redraw.current();
    return stop;
  }, [viewportStore, latest]);

  useEffect(() => redraw.current(), [items]);

  return (
    <Panel position="bottom-right" className="react-flow__minimap canvas-minimap">
      <canvas ref={canvasRef} className="canvas-minimap__items" style={{ width: WIDTH, height: HEIGHT }} />
      <svg ref={svgRef} width={WIDTH} height={HEIGHT} className="react-flow__minimap-svg" role="img">
        <path ref={maskRef} className="react-flow__minimap-mask" style={{ fill: maskColor }} fillRule="evenodd" />
      </svg>
    </Panel>
  );
}
