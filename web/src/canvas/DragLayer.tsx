// The cards of a large selection while it is dragged: painted once, when the drag starts, into
// one canvas over the view and a margin around it, then moved as a whole by the drag's offset.
// The canvas lies over the view in screen pixels, not in the view's scaled layer, where it would be
// an element of its size in canvas units (at zoom 0.1 ten times the screen each way) painted scaled.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useLayoutEffect, type RefObject } from "react";
import { currentView } from "./CompactLayer";
import { layerContext, paintSlices } from "./compactPainter";
import { grow, LAYER_MARGIN, viewBox, type Scene } from "./compactScene";

/** The largest side of the layer's bitmap, in pixels. */
const MAX_SIDE = 8192;

export function DragLayer({
  scene,
  canvasRef,
}: {
  scene: Scene | null;
  canvasRef: RefObject<HTMLCanvasElement | null>;
}) {
  const { viewportStore } = useReactFlowStoreApi();
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !scene) return;
    const view = currentView(viewportStore.getState());
    const area = grow(viewBox(view), LAYER_MARGIN);
    const ratio = Math.min(
      window.devicePixelRatio || 1,
      MAX_SIDE / Math.max(1, area.width * view.zoom, area.height * view.zoom),
    );
    canvas.width = Math.ceil(area.width * view.zoom * ratio);
    canvas.height = Math.ceil(area.height * view.zoom * ratio);
    Object.assign(canvas.style, {
      left: `${area.x * view.zoom + view.x}px`,
      top: `${area.y * view.zoom + view.y}px`,
      width: `${area.width * view.zoom}px`,
      height: `${area.height * view.zoom}px`,
      transform: "",
    });
    const ctx = layerContext(canvas);
    if (!ctx) return;
    const slices = paintSlices(ctx, scene, { zoom: view.zoom, pixelRatio: ratio, area });
    while (!slices.next().done);
    canvas.dataset.cards = String(scene.cards.length);
  }, [scene, canvasRef, viewportStore]);
  return <canvas ref={canvasRef} className="drag-layer" style={{ display: scene ? undefined : "none" }} />;
}
