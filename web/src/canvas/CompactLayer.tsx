// The drawn layer: one canvas over the canvas library's background and under its view, in
// screen pixels, holding a bitmap of the scene for the view and a margin around it. A CSS
// transform, set in the same store update that moves the library's view, moves and scales it
// with the view; it is painted again only when the repaint rule says so.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useLatest } from "../util/useLatest";
import { layerContext, paintSlices } from "./compactPainter";
import {
  changedBoxes,
  cssMove,
  grow,
  LAYER_MARGIN,
  layerPlacement,
  repaintNeed,
  sceneWithin,
  viewBox,
  type Painted,
  type Scene,
  type View,
} from "./compactScene";
import { touches } from "./spatialIndex";

/** How long the zoom stays still before the layer is painted at the new zoom. */
const ZOOM_REST_MS = 120;
/** How long a frame may spend painting the layer; a longer repaint goes on in the next frames. */
const SLICE_MS = 10;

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
  shown(canvas, scene, area);
}

/** What the layer shows, for the window tests and benchmarks: its painted cards and how many repaints it showed. */
function shown(canvas: HTMLCanvasElement, scene: Scene, area: Painted["area"]) {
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
    const slices = paintSlices(ctx, part, painted);
    while (!slices.next().done);
    ctx.restore();
  }
  shown(canvas, scene, painted.area);
  return next;
}

/** `standIn`: the layer shows only until the full cards are on the page. */
export function CompactLayer({ scene, shown, standIn }: { scene: Scene; shown: boolean; standIn: boolean }) {
  const { viewportStore } = useReactFlowStoreApi();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const painted = useRef<Painted | null>(null);
  const latest = useLatest({ scene, shown, standIn });
  const schedule = useRef<() => void>(() => {});

  useEffect(() => {
    let frame = 0;
    let rest = 0;
    let rested = false;
    // A repaint under way: painted a slice per frame into the buffer, shown once complete.
    const buffer = document.createElement("canvas");
    let job: { target: Painted; slices: Generator<void> } | null = null;
    const paint = () => {
      frame = 0;
      const canvas = canvasRef.current;
      const { scene: wanted, shown: on, standIn: only } = latest.current;
      if (!canvas || !on) {
        job = null;
        return;
      }
      const view = currentView(viewportStore.getState());
      if (view.width === 0 || view.height === 0) return;
      const ratio = window.devicePixelRatio || 1;
      // A change of a few cards or edges is painted where they are, on the bitmap on screen.
      const patch = !job && painted.current ? patched(canvas, painted.current, wanted, view, ratio, only) : null;
      if (patch) painted.current = patch;
      const need = repaintNeed(painted.current, wanted, view, ratio, only);
      // It goes on while what it paints would still need no repaint.
      if (need === "none" || (job && repaintNeed(job.target, wanted, view, ratio, only) !== "none")) job = null;
      if (need === "none") return;
      if (!job) {
        // While the wheel turns, the scaled bitmap stands in; it is painted once the zoom rests.
        clearTimeout(rest);
        if (need === "rest" && !rested) {
          rest = window.setTimeout(() => {
            rested = true;
            paint();
          }, ZOOM_REST_MS);
          return;
        }
        rested = false;
        const area = grow(viewBox(view), LAYER_MARGIN);
        const w = Math.ceil(area.width * view.zoom * ratio);
        const h = Math.ceil(area.height * view.zoom * ratio);
        if (buffer.width !== w) buffer.width = w;
        if (buffer.height !== h) buffer.height = h;
        const ctx = layerContext(buffer);
        if (!ctx) return;
        const target = { scene: wanted, zoom: view.zoom, pixelRatio: ratio, area };
        job = { target, slices: paintSlices(ctx, wanted, target) };
      }
      // With no bitmap to stand in yet, the first one is painted at once.
      const until = painted.current ? performance.now() + SLICE_MS : Infinity;
      while (!job.slices.next().done)
        if (performance.now() > until) {
          schedule.current();
          return;
        }
      show(canvas, buffer, job.target, view);
      painted.current = job.target;
      job = null;
    };
    schedule.current = () => {
      if (!frame) frame = requestAnimationFrame(paint);
    };
    // Called in the same store update that moves the library's view, so both move in the same frame.
    const follow = () => {
      const canvas = canvasRef.current;
      if (canvas && painted.current) place(canvas, painted.current, currentView(viewportStore.getState()));
      schedule.current();
    };
    const stop = viewportStore.subscribe(follow);
    schedule.current();
    return () => {
      stop();
      cancelAnimationFrame(frame);
      clearTimeout(rest);
    };
  }, [viewportStore, latest]);

  useEffect(() => schedule.current(), [scene, shown, standIn]);

  return <canvas ref={canvasRef} className="compact-layer" style={{ display: shown ? undefined : "none" }} />;
}
