// The drawn layer: one canvas in the view's own layer, holding a bitmap of the
// scene for the view and a margin around it. The view's transform moves it as it
// moves the cards; it is painted again only when the repaint rule says so.

import { useReactFlowStoreApi, ViewportPortal } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useLatest } from "../util/useLatest";
import { layerContext, paintSlices } from "./compactPainter";
import { grow, LAYER_MARGIN, repaintNeed, viewBox, type Painted, type Scene, type View } from "./compactScene";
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

/** The painted buffer on the layer's canvas, placed over the area it was painted for. */
function show(canvas: HTMLCanvasElement, buffer: HTMLCanvasElement, target: Painted) {
  const { area, scene } = target;
  if (canvas.width !== buffer.width) canvas.width = buffer.width;
  if (canvas.height !== buffer.height) canvas.height = buffer.height;
  Object.assign(canvas.style, {
    left: `${area.x}px`,
    top: `${area.y}px`,
    width: `${area.width}px`,
    height: `${area.height}px`,
  });
  const ctx = layerContext(canvas);
  if (!ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(buffer, 0, 0);
  canvas.dataset.cards = String(scene.cards.filter((c) => touches(c.box, area)).length);
  // How many bitmaps the layer has shown: the window tests and benchmarks watch it for repaints.
  canvas.dataset.paints = String(Number(canvas.dataset.paints ?? 0) + 1);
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
      show(canvas, buffer, job.target);
      painted.current = job.target;
      job = null;
    };
    schedule.current = () => {
      if (!frame) frame = requestAnimationFrame(paint);
    };
    const stop = viewportStore.subscribe(() => schedule.current());
    schedule.current();
    return () => {
      stop();
      cancelAnimationFrame(frame);
      clearTimeout(rest);
    };
  }, [viewportStore, latest]);

  useEffect(() => schedule.current(), [scene, shown, standIn]);

  return (
    <ViewportPortal>
      <canvas ref={canvasRef} className="compact-layer" style={{ display: shown ? undefined : "none" }} />
    </ViewportPortal>
  );
}
