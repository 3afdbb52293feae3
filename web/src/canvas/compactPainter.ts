// Paints the compact level's scene onto a 2D canvas: edges first, batched by
// stroke, then cards in their stacking order. Titles and details are grey bars:
// below zoom 0.2 no text would be readable; a layer shown zoomed in asks for the
// standard cards' text instead.

import type { CardLook, Scene, SceneCard, SceneEdge } from "./compactScene";
import { paintCardTexts, paintHandles, type CardFonts } from "./cardTextPainter";
import { touches, type Box } from "./spatialIndex";

const BACKGROUND: Record<CardLook, string> = { standard: "#2a2a2a", note: "#2b2720", media: "#1c1c1c" };
const BORDER_HI = "#6a6a6a";
const BORDER_LO = "#0c0c0c";
const TITLE_BAR = "#9a9a9a";
const DETAIL_BAR = "#5e5e5e";
const SELECTED = "#ffb000";
const LABEL_FACE = "#2a2a2a";
const LABEL_BORDER = "#484848";
const LABEL_TEXT = "#6a6a6a";
/** From one text line of a label box to the next: a line and the gap. */
const LABEL_LINE_STEP = 12.8;
const ARROW = [
  [-8, -4],
  [-8, 4],
] as const;

/** The 2D context of a canvas on the CPU: the accelerated one is slower on machines without a GPU. */
export function layerContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  return canvas.getContext("2d", { willReadFrequently: true });
}

/** Parsed paths, kept while the scene's edges are the same objects. */
const paths = new WeakMap<SceneEdge, Path2D>();
export function pathOf(edge: SceneEdge): Path2D {
  let p = paths.get(edge);
  if (!p) {
    p = new Path2D(edge.path);
    paths.set(edge, p);
  }
  return p;
}

export interface PaintTarget {
  area: Box;
  zoom: number;
  pixelRatio: number;
  /** The fonts to paint standard cards' text in, instead of their title and counts bars. */
  text?: CardFonts | null;
}

/** How many edges or cards are painted between two points where a repaint may pause. */
const SLICE = 400;
/** A layer with text is painted in short slices, between frames of a moving view: fewer edges and cards each. */
const FINE_SLICE = 40;

/**
 * Paints the scene's part inside the area (the canvas's size is the area at the zoom
 * and ratio) a slice at a time: it may pause at each yield and go on in a later
 * frame, as long as nothing else draws on the context meanwhile.
 */
export function* paintSlices(ctx: CanvasRenderingContext2D, scene: Scene, target: PaintTarget): Generator<void> {
  const { area, zoom, pixelRatio } = target;
  const k = zoom * pixelRatio;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(k, 0, 0, k, -area.x * k, -area.y * k);
  // A hairline at least one device pixel wide, in canvas units.
  const pixel = 1 / k;
  yield* paintEdges(ctx, scene.edges, area, target.text ? FINE_SLICE : SLICE);
  yield* paintLabels(ctx, scene.edges, area);
  yield* paintCards(ctx, scene.cards, area, pixel, target.text ?? null);
  ctx.globalAlpha = 1;
}

function* slices<T>(items: readonly T[], size: number): Generator<readonly T[]> {
  for (let i = 0; i < items.length; i += size) yield items.slice(i, i + size);
}

const strokeKeys = new WeakMap<SceneEdge, string>();
function strokeKey(e: SceneEdge): string {
  let key = strokeKeys.get(e);
  if (key === undefined) {
    key = `${e.color}|${e.width}|${e.dash ?? ""}|${e.opacity}|${e.glow ? 1 : 0}`;
    strokeKeys.set(e, key);
  }
  return key;
}

/** Path commands as numbers: an opcode (0 move, 1 line, 2 cubic, 3 quadratic, 4 close) and its points. */
const ARITY = [2, 2, 6, 4, 0];
const OPS: Record<string, number> = { M: 0, L: 1, C: 2, Q: 3, Z: 4, z: 4 };

/** The commands of an SVG path with absolute M, L, C, Q and Z, as the routing writes them. */
export function pathCommands(d: string): number[] {
  const out: number[] = [];
  const tokens = d.match(/[MLCQZz]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) ?? [];
  let op = -1;
  let args: number[] = [];
  const flush = () => {
    if (op >= 0 && args.length >= ARITY[op]) out.push(op, ...args.slice(0, ARITY[op]));
  };
  for (const t of tokens) {
    const code = OPS[t];
    if (code !== undefined) {
      flush();
      op = code;
      args = [];
      if (op === 4) {
        out.push(4);
        op = -1;
      }
    } else {
      args.push(Number(t));
      // Repeated coordinates after one letter continue that command (a move continues as lines).
      if (op >= 0 && args.length === ARITY[op]) {
        out.push(op, ...args);
        args = [];
        if (op === 0) op = 1;
      }
    }
  }
  return out;
}

const commands = new WeakMap<SceneEdge, number[]>();
function commandsOf(edge: SceneEdge): number[] {
  let c = commands.get(edge);
  if (!c) {
    c = pathCommands(edge.path);
    commands.set(edge, c);
  }
  return c;
}

function tracePath(ctx: CanvasRenderingContext2D, c: readonly number[]) {
  for (let i = 0; i < c.length;) {
    switch (c[i]) {
      case 0:
        ctx.moveTo(c[i + 1], c[i + 2]);
        i += 3;
        break;
      case 1:
        ctx.lineTo(c[i + 1], c[i + 2]);
        i += 3;
        break;
      case 2:
        ctx.bezierCurveTo(c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5], c[i + 6]);
        i += 7;
        break;
      case 3:
        ctx.quadraticCurveTo(c[i + 1], c[i + 2], c[i + 3], c[i + 4]);
        i += 5;
        break;
      default:
        ctx.closePath();
        i += 1;
    }
  }
}

function* paintEdges(ctx: CanvasRenderingContext2D, edges: readonly SceneEdge[], area: Box, slice: number) {
  const groups = new Map<string, SceneEdge[]>();
  for (let i = 0; i < edges.length; i++) {
    if (i % (4 * SLICE) === 4 * SLICE - 1) yield;
    const edge = edges[i];
    if (!touches(edge.bounds, area)) continue;
    const key = strokeKey(edge);
    const g = groups.get(key);
    if (g) g.push(edge);
    else groups.set(key, [edge]);
  }
  ctx.lineCap = "butt";
  for (const group of groups.values()) {
    const sample = group[0];
    ctx.globalAlpha = sample.opacity;
    ctx.strokeStyle = sample.color;
    ctx.fillStyle = sample.color;
    // The stroke's own width at the zoom, as the page's edges draw it, however thin: a
    // floor would draw every weight alike.
    ctx.lineWidth = sample.width * (sample.glow ? 1.5 : 1);
    const dash = sample.dash ? sample.dash.split(" ").map(Number) : [];
    // Translucent lines are stroked as one path, so where they cross they are not darker.
    for (const part of slices(group, sample.opacity < 1 ? group.length : slice)) {
      ctx.setLineDash(dash);
      ctx.beginPath();
      for (const edge of part) tracePath(ctx, commandsOf(edge));
      ctx.stroke();
      ctx.setLineDash([]);
      ctx.beginPath();
      for (const edge of part) if (edge.arrow) addArrow(ctx, edge.arrow);
      ctx.fill();
      yield;
    }
  }
  ctx.globalAlpha = 1;
}

/**
 * The edges' label boxes, as the page draws them over the lines: the face, a 1-unit
 * border inside the box's edge, and a bar per line of text.
 */
function* paintLabels(ctx: CanvasRenderingContext2D, edges: readonly SceneEdge[], area: Box) {
  for (const part of slices(edges, 4 * SLICE)) {
    const shown = part.filter((e) => touches(e.label.box, area));
    ctx.fillStyle = LABEL_FACE;
    ctx.beginPath();
    for (const { label } of shown) ctx.rect(label.box.x, label.box.y, label.box.width, label.box.height);
    ctx.fill();
    ctx.strokeStyle = LABEL_BORDER;
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (const { label } of shown)
      ctx.rect(label.box.x + 0.5, label.box.y + 0.5, label.box.width - 1, label.box.height - 1);
    ctx.stroke();
    ctx.fillStyle = LABEL_TEXT;
    ctx.beginPath();
    for (const { label } of shown) {
      let top = label.box.y + 2;
      for (const width of label.lines) {
        ctx.rect(label.box.x + (label.box.width - width) / 2, top + 3, width, 5);
        top += LABEL_LINE_STEP;
      }
    }
    ctx.fill();
    yield;
  }
}

function addArrow(ctx: CanvasRenderingContext2D, a: { x: number; y: number; angle: number }) {
  const cos = Math.cos(a.angle);
  const sin = Math.sin(a.angle);
  ctx.moveTo(a.x, a.y);
  for (const [dx, dy] of ARROW) ctx.lineTo(a.x + dx * cos - dy * sin, a.y + dx * sin + dy * cos);
  ctx.closePath();
}

/** One card's rectangles in painting order: bevel, face, stripe, title bar, detail bars. */
const ROLES = 5;

const BATCH_CELL = 512;

/**
 * Cards are painted in batches of cards that do not overlap: within a batch every
 * rectangle of one role and colour is one filled path, which gives the same picture
 * as painting card after card, with a few fills instead of several per card.
 */
function* paintCards(
  ctx: CanvasRenderingContext2D,
  cards: readonly SceneCard[],
  area: Box,
  pixel: number,
  text: CardFonts | null,
) {
  // Below a device pixel the bevel cannot be seen: the face covers the card.
  const bevel = pixel < 1;
  // Part of a run is a run too.
  for (const batch of cardBatches(cards, area, pixel))
    for (const part of slices(batch, text ? FINE_SLICE : SLICE)) {
      paintBatch(ctx, part, pixel, bevel, text !== null);
      if (text) {
        paintHandles(ctx, part);
        paintCardTexts(ctx, part, text);
      }
      yield;
    }
  ctx.globalAlpha = 1;
}

/**
 * The cards inside the area in stacking order, cut into runs in which no card (with
 * its rings, `pixel` canvas units to a device pixel) touches another: painting a run
 * role by role gives the same picture as painting its cards one after another.
 */
export function cardBatches(cards: readonly SceneCard[], area: Box, pixel: number): SceneCard[][] {
  const batches: SceneCard[][] = [];
  let batch: SceneCard[] = [];
  let cells = new Map<number, Box[]>();
  for (const card of cards) {
    if (!touches(card.box, area)) continue;
    // A card with rings takes their room around it too.
    const ringCount = card.rings.length + (card.selected ? 1 : 0);
    const r = ringCount * Math.max(3, 1.5 * pixel);
    const { x, y, width, height } = card.box;
    const room = r > 0 ? { x: x - r, y: y - r, width: width + 2 * r, height: height + 2 * r } : card.box;
    const x0 = Math.floor(room.x / BATCH_CELL);
    const x1 = Math.floor((room.x + room.width) / BATCH_CELL);
    const y0 = Math.floor(room.y / BATCH_CELL);
    const y1 = Math.floor((room.y + room.height) / BATCH_CELL);
    let clash = false;
    for (let cx = x0; cx <= x1 && !clash; cx++)
      for (let cy = y0; cy <= y1 && !clash; cy++)
        for (const other of cells.get(cx * 1_000_003 + cy) ?? []) if (touches(other, room)) clash = true;
    if (clash) {
      batches.push(batch);
      batch = [];
      cells = new Map();
    }
    batch.push(card);
    for (let cx = x0; cx <= x1; cx++)
      for (let cy = y0; cy <= y1; cy++) {
        const k = cx * 1_000_003 + cy;
        const list = cells.get(k);
        if (list) list.push(room);
        else cells.set(k, [room]);
      }
  }
  if (batch.length > 0) batches.push(batch);
  return batches;
}

function paintBatch(
  ctx: CanvasRenderingContext2D,
  cards: readonly SceneCard[],
  pixel: number,
  bevel: boolean,
  text: boolean,
) {
  // Per role, the rectangles of each fill (colour and opacity).
  const roles: Map<string, number[]>[] = Array.from({ length: ROLES }, () => new Map());
  const add = (role: number, alpha: number, color: string, x: number, y: number, w: number, h: number) => {
    if (w <= 0 || h <= 0) return;
    const key = `${alpha}|${color}`;
    const list = roles[role].get(key);
    if (list) list.push(x, y, w, h);
    else roles[role].set(key, [x, y, w, h]);
  };
  for (const card of cards) {
    const { x, y, width: w, height: h } = card.box;
    const a = card.dimmed ? 0.22 : 1;
    // The raised bevel: light top-left, dark bottom-right, then the face.
    if (bevel) {
      add(0, a, BORDER_LO, x, y, w, h);
      add(0, a, BORDER_HI, x, y, w - 1, h - 1);
      add(1, a, BACKGROUND[card.look], x + 1, y + 1, w - 2, h - 2);
    } else add(1, a, BACKGROUND[card.look], x, y, w, h);
    let left = x + 10;
    if (card.stripe) {
      add(2, a, card.stripe, x + 1, y + 1, 4, h - 2);
      left += 4;
    }
    const room = x + w - 9 - left;
    // With text, the title and a counts row are painted as text after the rectangles.
    const written = text ? card.text : null;
    if (!written) add(3, a, TITLE_BAR, left, y + 8, Math.min(card.titleWidth, room), 8);
    let top = y + 27;
    if (!written?.counts)
      for (const bar of card.detailBars) {
        if (top + 6 > y + h) break;
        add(4, a, DETAIL_BAR, left, top, Math.min(bar, room), 6);
        top += 15;
      }
  }
  for (const role of roles)
    for (const [key, rects] of role) {
      const bar = key.indexOf("|");
      ctx.globalAlpha = Number(key.slice(0, bar));
      ctx.fillStyle = key.slice(bar + 1);
      ctx.beginPath();
      for (let i = 0; i < rects.length; i += 4) ctx.rect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      ctx.fill();
    }
  for (const card of cards) {
    const rings = card.selected ? [{ color: SELECTED, width: 2 }, ...card.rings] : card.rings;
    if (rings.length === 0) continue;
    const { x, y, width: w, height: h } = card.box;
    ctx.globalAlpha = card.dimmed ? 0.22 : 1;
    let out = 0;
    for (const ring of rings) {
      const lw = Math.max(ring.width, 1.5 * pixel);
      ctx.strokeStyle = ring.color;
      ctx.lineWidth = lw;
      ctx.strokeRect(x - out - lw / 2, y - out - lw / 2, w + 2 * out + lw, h + 2 * out + lw);
      out += lw;
    }
  }
}
