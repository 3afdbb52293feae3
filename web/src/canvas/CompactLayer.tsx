// The drawn layer: one canvas in the view's own layer, holding a bitmap of the
// scene for the view and a margin around it. The view's transform moves it as it
// moves the cards; it is painted again only when the repaint rule says so.

import { useReactFlowStoreApi, ViewportPortal } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useLatest } from "../util/useLatest";
import { layerContext, paintScene } from "./compactPainter";
import { grow, LAYER_MARGIN, repaintNeed, viewBox, type Painted, type Scene, type View } from "./compactScene";
import { touches } from "./spatialIndex";

/** How long the zoom stays still before the layer is painted at the new zoom. */
const ZOOM_REST_MS = 120;

/** The view as the canvas library holds it. */
export function currentView(state: { transform: [number, number, number]; width: number; height: number }): View {
  const [x, y, zoom] = state.transform;
  return { x, y, zoom, width: state.width, height: state.height };
}

export function CompactLayer({ scene, shown }: { scene: Scene; shown: boolean }) {
  const { viewportStore } = useReactFlowStoreApi();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const painted = useRef<Painted | null>(null);
  const latest = useLatest({ scene, shown });
  const schedule = useRef<() => void>(() => {});

  useEffect(() => {
    let frame = 0;
    let rest = 0;
    let rested = false;
    const paint = () => {
      frame = 0;
      const canvas = canvasRef.current;
      const { scene: wanted, shown: on } = latest.current;
      if (!canvas || !on) return;
      const view = currentView(viewportStore.getState());
      if (view.width === 0 || view.height === 0) return;
      const ratio = window.devicePixelRatio || 1;
      const need = repaintNeed(painted.current, wanted, view, ratio);
      if (need === "none") return;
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
      if (canvas.width !== w) canvas.width = w;
      if (canvas.height !== h) canvas.height = h;
      Object.assign(canvas.style, {
        left: `${area.x}px`,
        top: `${area.y}px`,
        width: `${area.width}px`,
        height: `${area.height}px`,
      });
      const ctx = layerContext(canvas);
      if (!ctx) return;
      paintScene(ctx, wanted, { area, zoom: view.zoom, pixelRatio: ratio });
      canvas.dataset.cards = String(wanted.cards.filter((c) => touches(c.box, area)).length);
      painted.current = { scene: wanted, zoom: view.zoom, pixelRatio: ratio, area };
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

  useEffect(() => schedule.current(), [scene, shown]);

  return (
    <ViewportPortal>
      <canvas ref={canvasRef} className="compact-layer" style={{ display: shown ? undefined : "none" }} />
    </ViewportPortal>
  );
}
