// A card's drop shadow and inner highlight cost the painter a blur per card on every
// frame the view moves, yet zoomed out they are less than a screen pixel, and while
// the view moves no one reads them: zoomed out, and while the view moves until it has
// been still a moment, the canvas root carries a class that leaves them out. The class
// follows the view without a render.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, type RefObject } from "react";

/** Below this zoom the cards' sub-pixel shadows are left out. */
const FAR_BELOW = 0.6;
/** How long the view stays still before the shadows come back. */
export const SETTLE_MS = 150;
const FAR_CLASS = "graph-canvas--far";

export function useFarClass(root: RefObject<HTMLElement | null>): void {
  const { viewportStore } = useReactFlowStoreApi();
  useEffect(() => {
    let last = viewportStore.getState().transform;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const show = () =>
      root.current?.classList.toggle(
        FAR_CLASS,
        settle !== undefined || viewportStore.getState().transform[2] < FAR_BELOW,
      );
    const follow = () => {
      const now = viewportStore.getState().transform;
      if (now[0] !== last[0] || now[1] !== last[1] || now[2] !== last[2]) {
        last = now;
        clearTimeout(settle);
        settle = setTimeout(() => {
          settle = undefined;
          show();
        }, SETTLE_MS);
      }
      show();
    };
    show();
    const unsubscribe = viewportStore.subscribe(follow);
    return () => {
      unsubscribe();
      clearTimeout(settle);
    };
  }, [viewportStore, root]);
}
