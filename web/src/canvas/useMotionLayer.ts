// Follows the motion rule without a render: the canvas root carries the moving class (the
// layer shows, the page elements it paints are hidden) while a run moves over the layer, until
// the view has been still a moment.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, type MutableRefObject, type RefObject } from "react";
import { pointerMoved, STILL, viewMoved, type MotionRun } from "./motionRule";
import { SETTLE_MS } from "./useFarClass";

const MOVING_CLASS = "graph-canvas--moving";

/**
 * `readyRef`: whether the layer is painted for the view now; `holdRef` is set to tell whether the
 * mounted area may stay put while the view moves.
 */
export function useMotionLayer(
  root: RefObject<HTMLElement | null>,
  on: boolean,
  readyRef: MutableRefObject<(catchUp: boolean) => boolean>,
  holdRef: MutableRefObject<() => boolean>,
): void {
  const { viewportStore } = useReactFlowStoreApi();
  useEffect(() => {
    const el = root.current;
    if (!on || !el) return;
    let run: MotionRun = STILL;
    let last = viewportStore.getState().transform;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const set = (next: MotionRun) => {
      if (next.layer !== run.layer) el.classList.toggle(MOVING_CLASS, next.layer);
      run = next;
    };
    const follow = () => {
      const now = viewportStore.getState().transform;
      if (now[0] === last[0] && now[1] === last[1] && now[2] === last[2]) return;
      const zoomed = now[2] !== last[2];
      last = now;
      // The layer catches up with the scene once, as a run starts; within the run only a look.
      const dragging = (buttons & 1) !== 0;
      set(viewMoved(run, zoomed, dragging, !zoomed && !dragging && !run.layer && readyRef.current(!run.moving)));
      clearTimeout(settle);
      settle = setTimeout(() => set(STILL), SETTLE_MS);
    };
    // The buttons held, as the last pointer event told.
    let buttons = 0;
    const onPointer = (e: PointerEvent) => {
      buttons = e.buttons;
      if (e.type === "pointermove") set(pointerMoved(run, e.buttons));
    };
    // Asked in the same store update, maybe before this hook has seen it.
    holdRef.current = () => {
      follow();
      return run.layer;
    };
    const stop = viewportStore.subscribe(follow);
    const kinds = ["pointermove", "pointerdown", "pointerup"] as const;
    for (const kind of kinds) el.addEventListener(kind, onPointer, { passive: true, capture: true });
    return () => {
      stop();
      for (const kind of kinds) el.removeEventListener(kind, onPointer, { capture: true });
      clearTimeout(settle);
      el.classList.remove(MOVING_CLASS);
      holdRef.current = () => false;
    };
  }, [viewportStore, root, on, readyRef, holdRef]);
}
