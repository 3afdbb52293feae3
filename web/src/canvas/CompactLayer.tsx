// The drawn layer: one canvas over the canvas library's background and under its view, in
// screen pixels, holding a bitmap of the scene for the view and a margin around it. A CSS
// transform, set in the same store update that moves the library's view, moves and scales it
// with the view; it is painted again only when the repaint rule says so.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useRef, type MutableRefObject } from "react";
import { useLatest } from "../util/useLatest";
import { inSteps } from "../util/frameSteps";
import { layerContext, paintSlices } from "./compactPainter";
import {
  changedBoxes,
  cssMove,
  grow,
  insideBox,
  LAYER_MARGIN,
  layerPlacement,
  repaintNeed,
  sceneWithin,
  viewBox,
  type Painted,
  type Scene,
  type View,
} from "./compactScene";
import { cardFonts, type CardFonts } from "./cardTextPainter";
import { touches } from "./spatialIndex";

/** How long the zoom stays still before the layer is painted at the new zoom. */
const ZOOM_REST_MS = 120;
/** How long a frame may spend painting the layer; a longer repaint goes on in the next frames. */
const SLICE_MS = 10;
/** From this many cards and edges, the first bitmap is painted in tasks between frames. */
const TASKS_FROM = 4000;

/** The view as the canvas library holds it. */
export function currentView(state: { transform: [number, number, number]; width: number; height: number }): View {
  const [x, y, zoom] = state.transform;
  return { x, y, zoom, width: state.width, height: state.height };
}

/** The layer's canvas where the view shows the area it was painted for. */
function place(canvas: HTMLCanvasElement, painted: Painted, view: View) {
  canvas.style.transform = cssMove(layerPlacement(painted, view));
}

/** The painted buffer on the layer's canvas, a CSS pixel to every `pixelRatio` of its pixels. */
function show(canvas: HTMLCanvasElement, buffer: HTMLCanvasElement, target: Painted, view: View) {
  const { area, scene, pixelRatio } = target;
  if (canvas.width !== buffer.width) canvas.width = buffer.width;
  if (canvas.height !== buffer.height) canvas.height = buffer.height;
  Object.assign(canvas.style, { width: `${buffer.width / pixelRatio}px`, height: `${buffer.height / pixelRatio}px` });
  place(canvas, target, view);
  const ctx = layerContext(canvas);
  if (!ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(buffer, 0, 0);
  reportShown(canvas, scene, area);
}

/** What the layer shows, for the window tests and benchmarks: its painted cards and how many repaints it showed. */
function reportShown(canvas: HTMLCanvasElement, scene: Scene, area: Painted["area"]) {
  canvas.dataset.cards = String(scene.cards.filter((c) => touches(c.box, area)).length);
  canvas.dataset.paints = String(Number(canvas.dataset.paints ?? 0) + 1);
}

/**
 * The bitmap on screen made to show a scene in which only a few cards and edges
 * changed: painted again where they were and are, clipped to those places. The
 * painted record for it, or null when the change needs a whole repaint.
 */
function patched(
  canvas: HTMLCanvasElement,
  painted: Painted,
  scene: Scene,
  view: View,
  ratio: number,
  standIn: boolean,
  text: CardFonts | null,
): Painted | null {
  const next = { ...painted, scene };
  if (painted.scene === scene || repaintNeed(next, scene, view, ratio, standIn) === "now") return null;
  const k = painted.zoom * painted.pixelRatio;
  // Room for a card's rings (at most a few, each at least 1.5 device pixels) and a pixel for the rounding.
  const pad = 5 * Math.max(3, 1.5 / k) + 1 / k;
  const boxes = changedBoxes(painted.scene, scene, painted.area, pad);
  const ctx = layerContext(canvas);
  if (!boxes || !ctx) return null;
  if (boxes.length > 0) {
    const { area } = painted;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    for (const b of boxes) {
      const x0 = Math.floor((b.x - area.x) * k);
      const y0 = Math.floor((b.y - area.y) * k);
      ctx.rect(x0, y0, Math.ceil((b.x + b.width - area.x) * k) - x0, Math.ceil((b.y + b.height - area.y) * k) - y0);
    }
    ctx.clip();
    const part = sceneWithin(
      scene,
      boxes.map((b) => grow(b, 0, pad)),
    );
    const slices = paintSlices(ctx, part, { ...painted, text });
    while (!slices.next().done);
    ctx.restore();
  }
  reportShown(canvas, scene, painted.area);
  return next;
}

/** How long the zoom stays still before a kept-warm layer does any work: a run of wheel turns waits. */
const WARM_REST_MS = 200;
/** How long a frame may spend painting a kept-warm layer, which is never painted whole in one frame. */
const WARM_SLICE_MS = 8;
/** A kept-warm layer's bitmap reaches this fraction of the view beyond each of its sides: a pan's room. */
const WARM_MARGIN = 0.35;

/** The view with its box grown by a fraction on each side. */
function ahead(view: View, fraction: number): View {
  const dx = view.width * fraction;
  const dy = view.height * fraction;
  return { ...view, x: view.x + dx, y: view.y + dy, width: view.width + 2 * dx, height: view.height + 2 * dy };
}

/** A scene, or how to make it when it is to be painted (made at most once). */
export type SceneSource = Scene | (() => Scene);

export interface LayerOptions {
  className?: string;
  /** Paints the standard cards' text. */
  text?: boolean;
  /**
   * Kept warm while hidden, to show at once when asked: it does nothing while the zoom moves
   * (its scene not even made); while the view pans and it shows, it is painted again once the
   * view comes within this fraction of its size of the painted area's edge; it is painted in
   * slices, straight on its canvas while hidden.
   */
  warmLead?: number;
  /**
   * Set to tell whether the layer is painted for the scene and the view now; with `catchUp`, a
   * scene made anew since is made and, when few of its cards and edges changed, painted first.
   */
  readyRef?: MutableRefObject<(catchUp: boolean) => boolean>;
  /** Whether a kept-warm layer shows now (else it may be painted where it is). */
  showingRef?: { readonly current: () => boolean };
  /** Told after each whole paint. */
  onPainted?: () => void;
  /** While set, the bitmap stays as it is and no repaint goes on (another layer paints what it will show). */
  held?: boolean;
}

interface Job {
  target: Painted;
  slices: Generator<void>;
  /** Painted on the layer's own canvas (hidden meanwhile), not the buffer. */
  direct: boolean;
  /** Painted whole (a kept-warm layer's or a first bitmap), to show in the next frame. */
  done: boolean;
  /** Covering the view alone: the first bitmap of a layer that is not kept warm. */
  bare: boolean;
}

/** `standIn`: the layer shows only until the full cards are on the page. */
export function CompactLayer({
  scene,
  shown,
  standIn,
  className = "compact-layer",
  text = false,
  warmLead,
  readyRef,
  showingRef,
  onPainted,
  held = false,
}: { scene: SceneSource; shown: boolean; standIn: boolean } & LayerOptions) {
  const { viewportStore } = useReactFlowStoreApi();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const painted = useRef<Painted | null>(null);
  const latest = useLatest({ scene, shown, standIn, text, warmLead, onPainted, held });
  const schedule = useRef<() => void>(() => {});

  useEffect(() => {
    let frame = 0;
    let rest = 0;
    let rested = false;
    let zoomed = 0;
    let zoom = NaN;
    // What the painted bitmap was made from: the scene or its maker.
    let paintedFrom: SceneSource | null = null;
    // A repaint under way: painted a slice per frame into the buffer, shown once complete.
    const buffer = document.createElement("canvas");
    let job: Job | null = null;
    const later = (ms: number) => {
      clearTimeout(rest);
      rest = window.setTimeout(() => {
        rested = true;
        paint();
      }, ms);
    };
    // The first bitmap covers the view alone, so that a large map shows after fewer slices; the
    // margin around it is painted next, with that bitmap standing in.
    let bare = false;
    // With no bitmap to stand in, that first one is painted in tasks between frames, not in a
    // frame (which may hold the render that made its scene): stops that.
    let stepping: { of: Job; stop: () => void } | null = null;
    const paintBetweenFrames = (of: Job) => {
      if (stepping?.of === of) return;
      stepping?.stop();
      const stop = inSteps(
        () => job !== of || !!of.slices.next().done,
        () => {
          stepping = null;
          of.done = true;
          schedule.current();
        },
      );
      stepping = { of, stop };
    };
    const paint = () => {
      frame = 0;
      const canvas = canvasRef.current;
      const { scene: source, shown: on, standIn: only, text: withText, warmLead: lead, held: still } = latest.current;
      if (!canvas || !on) {
        job = null;
        return;
      }
      if (still) return;
      const view = currentView(viewportStore.getState());
      if (view.width === 0 || view.height === 0) return;
      const ratio = window.devicePixelRatio || 1;
      const warm = lead !== undefined;
      const visible = warm && (showingRef?.current() ?? true);
      const seen = warm ? ahead(view, lead) : view;
      if (warm && performance.now() - zoomed < WARM_REST_MS) {
        later(WARM_REST_MS);
        return;
      }
      const wanted = typeof source === "function" ? source() : source;
      const fonts = withText ? cardFonts() : null;
      // A scene of nothing (every card dragged on a layer of its own) is the bitmap on screen cleared, and a
      // repaint under way is dropped.
      if (painted.current && wanted.cards.length === 0 && wanted.edges.length === 0) {
        job = null;
        if (painted.current.scene !== wanted) {
          const ctx = layerContext(canvas);
          ctx?.setTransform(1, 0, 0, 1, 0, 0);
          ctx?.clearRect(0, 0, canvas.width, canvas.height);
          painted.current = { ...painted.current, scene: wanted };
          reportShown(canvas, wanted, painted.current.area);
        }
        paintedFrom = source;
        return;
      }
      // A change of a few cards or edges is painted where they are, on the bitmap on screen.
      const patch = !job && painted.current ? patched(canvas, painted.current, wanted, view, ratio, only, fonts) : null;
      if (patch) {
        painted.current = patch;
        paintedFrom = source;
      }
      let need = repaintNeed(painted.current, wanted, seen, ratio, only);
      // A kept-warm layer gets here at rest: a new zoom is painted now.
      if (warm && need === "rest") need = "now";
      if (need === "none" && bare) need = "now";
      // It goes on while what it paints would still need no repaint.
      if (need === "none" || (job && repaintNeed(job.target, wanted, seen, ratio, only) !== "none")) job = null;
      if (need === "none") {
        if (painted.current?.scene === wanted) paintedFrom = source;
        return;
      }
      if (!job) {
        // While the wheel turns, the scaled bitmap stands in; it is painted once the zoom rests.
        clearTimeout(rest);
        if (need === "rest" && !rested) {
          later(ZOOM_REST_MS);
          return;
        }
        rested = false;
        const first = !warm && !painted.current;
        const area = grow(viewBox(view), warm ? WARM_MARGIN : first ? 0 : LAYER_MARGIN);
        const w = Math.ceil(area.width * view.zoom * ratio);
        const h = Math.ceil(area.height * view.zoom * ratio);
        // Hidden, a kept-warm layer is painted where it shows, without a copy.
        const direct = warm && !visible;
        const into = direct ? canvas : buffer;
        if (into.width !== w) into.width = w;
        if (into.height !== h) into.height = h;
        const ctx = layerContext(into);
        if (!ctx) return;
        if (direct) {
          painted.current = null;
          paintedFrom = null;
        }
        const target = { scene: wanted, zoom: view.zoom, pixelRatio: ratio, area, text: fonts };
        job = { target, slices: paintSlices(ctx, wanted, target), direct, done: false, bare: first };
      }
      const { cards, edges } = job.target.scene;
      if (job.bare && !job.done && cards.length + edges.length >= TASKS_FROM) {
        paintBetweenFrames(job);
        return;
      }
      // A small first bitmap is painted at once.
      const started = performance.now();
      const until = job.bare ? Infinity : started + (warm ? WARM_SLICE_MS : SLICE_MS);
      if (!job.done)
        while (!job.slices.next().done)
          if (performance.now() > until) {
            schedule.current();
            return;
          }
      // A kept-warm layer shows a bitmap copied from its buffer in a frame of its own.
      if (warm && !job.direct && !job.done) {
        job.done = true;
        schedule.current();
        return;
      }
      const { target } = job;
      if (job.direct) {
        Object.assign(canvas.style, {
          width: `${canvas.width / ratio}px`,
          height: `${canvas.height / ratio}px`,
        });
        place(canvas, target, view);
        reportShown(canvas, target.scene, target.area);
      } else show(canvas, buffer, target, view);
      painted.current = target;
      paintedFrom = source;
      bare = job.bare;
      job = null;
      latest.current.onPainted?.();
      if (bare) schedule.current();
    };
    schedule.current = () => {
      if (!frame) frame = requestAnimationFrame(paint);
    };
    if (readyRef)
      readyRef.current = (catchUp) => {
        const canvas = canvasRef.current;
        const p = painted.current;
        const { scene: source, shown: on, standIn: only, text: withText } = latest.current;
        if (!canvas || !p || !on || job) return false;
        const view = currentView(viewportStore.getState());
        if (p.zoom !== view.zoom || !insideBox(viewBox(view), p.area)) return false;
        if (paintedFrom === source) return true;
        if (!catchUp) return false;
        // A scene made anew since the last paint: the same, or a few cards and edges to paint now.
        const wanted = typeof source === "function" ? source() : source;
        const patch =
          p.scene === wanted ? p : patched(canvas, p, wanted, view, p.pixelRatio, only, withText ? cardFonts() : null);
        if (!patch) return false;
        painted.current = patch;
        paintedFrom = source;
        return true;
      };
    // Called in the same store update that moves the library's view, so both move in the same frame.
    const follow = () => {
      const now = viewportStore.getState().transform[2];
      if (now !== zoom) {
        zoom = now;
        zoomed = performance.now();
      }
      const canvas = canvasRef.current;
      if (canvas && painted.current) place(canvas, painted.current, currentView(viewportStore.getState()));
      schedule.current();
    };
    const stop = viewportStore.subscribe(follow);
    schedule.current();
    return () => {
      stop();
      stepping?.stop();
      cancelAnimationFrame(frame);
      clearTimeout(rest);
      if (readyRef) readyRef.current = () => false;
    };
  }, [viewportStore, latest, readyRef, showingRef]);

  useEffect(() => schedule.current(), [scene, shown, standIn, held]);

  return <canvas ref={canvasRef} className={className} style={{ display: shown ? undefined : "none" }} />;
}
