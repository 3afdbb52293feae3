// The cards of a large selection while it is dragged: painted once, when the drag starts, into
// one canvas over the view and a margin around it, then moved as a whole by the drag's offset.
// The canvas lies over the view in screen pixels, not in the view's scaled layer, where it would be
// an element of its size in canvas units (at zoom 0.1 ten times the screen each way) painted scaled.
// The painting goes on over several frames, a share in each, into a bitmap off the page; the layer
// shows it once it is whole and says so, and the main layer leaves the dragged cards out from then.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useLayoutEffect, type RefObject } from "react";
import { useLatest } from "../util/useLatest";
import { currentView } from "./CompactLayer";
import { layerContext, paintSlices } from "./compactPainter";
import { grow, LAYER_MARGIN, viewBox, type Scene } from "./compactScene";

/** The largest side of the layer's bitmap, in pixels. */
const MAX_SIDE = 8192;
/** How long a frame may spend painting the layer. */
const SLICE_MS = 30;

export function DragLayer({
  scene,
  canvasRef,
  onPainted,
}: {
  scene: Scene | null;
  canvasRef: RefObject<HTMLCanvasElement | null>;
  /** The layer shows the whole scene now. */
  onPainted: () => void;
}) {
  const { viewportStore } = useReactFlowStoreApi();
  const painted = useLatest(onPainted);
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !scene) return;
    const view = currentView(viewportStore.getState());
    const area = grow(viewBox(view), LAYER_MARGIN);
    const ratio = Math.min(
      window.devicePixelRatio || 1,
      MAX_SIDE / Math.max(1, area.width * view.zoom, area.height * view.zoom),
    );
    const buffer = document.createElement("canvas");
    buffer.width = Math.ceil(area.width * view.zoom * ratio);
    buffer.height = Math.ceil(area.height * view.zoom * ratio);
    Object.assign(canvas.style, {
      left: `${area.x * view.zoom + view.x}px`,
      top: `${area.y * view.zoom + view.y}px`,
      width: `${area.width * view.zoom}px`,
      height: `${area.height * view.zoom}px`,
      transform: "",
      visibility: "hidden",
    });
    const ctx = layerContext(buffer);
    if (!ctx) return;
    const slices = paintSlices(ctx, scene, { zoom: view.zoom, pixelRatio: ratio, area });
    let frame = 0;
    const paint = () => {
      const until = performance.now() + SLICE_MS;
      while (!slices.next().done)
        if (performance.now() > until) {
          frame = requestAnimationFrame(paint);
          return;
        }
      canvas.width = buffer.width;
      canvas.height = buffer.height;
      layerContext(canvas)?.drawImage(buffer, 0, 0);
      canvas.style.visibility = "";
      canvas.dataset.cards = String(scene.cards.length);
      painted.current();
    };
    // The drag's first frame has made the scene; the painting starts in the next one.
    frame = requestAnimationFrame(paint);
    return () => cancelAnimationFrame(frame);
  }, [scene, canvasRef, viewportStore, painted]);
  return <canvas ref={canvasRef} className="drag-layer" style={{ display: scene ? undefined : "none" }} />;
}
