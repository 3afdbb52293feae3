// Zoomed out, a card's drop shadow and inner highlight are less than a screen pixel
// yet cost the painter a blur per card on every frame the view moves: below this
// zoom the canvas root carries a class that leaves them out. The class follows the
// view without a render.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, type RefObject } from "react";

/** Below this zoom the cards' sub-pixel shadows are left out. */
const FAR_BELOW = 0.6;
const FAR_CLASS = "graph-canvas--far";

export function useFarClass(root: RefObject<HTMLElement | null>): void {
  const { viewportStore } = useReactFlowStoreApi();
  useEffect(() => {
    const follow = () => root.current?.classList.toggle(FAR_CLASS, viewportStore.getState().transform[2] < FAR_BELOW);
    follow();
    return viewportStore.subscribe(follow);
  }, [viewportStore, root]);
}
