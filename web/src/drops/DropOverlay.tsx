import { DROP_LABEL } from "./dropPlan";

/** Shown over the canvas while a droppable drag is over it; it never takes the pointer. */
export function DropOverlay() {
  return (
    <div className="canvas-drop-overlay">
      <div className="canvas-drop-overlay__label">{DROP_LABEL}</div>
    </div>
  );
}
