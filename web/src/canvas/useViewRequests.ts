// The workspace's view commands that the canvas carries out: fits, select all, zoom
// to the selection, a move to a stored view and a scroll to a canvas point.

import type { Node, ReactFlowInstance } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useViewCommands } from "../store/useViewCommands";
import type { ViewCommands } from "../store/workspaceStore";
import { useLatest } from "../util/useLatest";
import { viewMargin, type GraphEdgeElement } from "./canvasLogic";
import type { Box } from "./spatialIndex";

const MOVE_MS = 400;
const SCROLL_DELAY_MS = 80;
const SCROLL_MS = 500;
const SCROLL_ZOOM = 1.1;

/** The boxes a fit is about: every element, or the cards selected in the canvas (none when nothing is). */
export interface FitBoxes {
  all: () => Box | null;
  selectedCards: () => Box | null;
  /** Runs a fit now, or later once the cards it is about are shown; a newer fit replaces one that waits. */
  when?: (fit: () => void) => void;
}

/** Fits a box with a margin that is a fraction of the view. Cards that are not page elements count too. */
export function fitBox<N extends Node>(
  flow: ReactFlowInstance<N, GraphEdgeElement>,
  box: Box | null,
  margin: number,
  duration?: number,
) {
  if (box) void flow.fitBounds(box, { padding: viewMargin(margin), duration });
}

export function useViewRequests<N extends Node>(
  flow: ReactFlowInstance<N, GraphEdgeElement>,
  commands: ViewCommands,
  selectAll: () => void,
  boxes: FitBoxes,
): void {
  const fit = useLatest(boxes);
  // A scroll waits a moment (a panel may be opening beside the canvas); a newer one replaces it.
  const scrollTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (scrollTimer.current) clearTimeout(scrollTimer.current);
    },
    [],
  );

  const fitted = (run: () => void) => (fit.current.when ? fit.current.when(run) : run());
  useViewCommands(commands, {
    fitView: () => fitted(() => fitBox(flow, fit.current.all(), 0.15, MOVE_MS)),
    selectAll,
    zoomToSelection: () =>
      fitted(() => {
        const cards = fit.current.selectedCards();
        if (cards) fitBox(flow, cards, 0.25, MOVE_MS);
        else fitBox(flow, fit.current.all(), 0.15, MOVE_MS);
      }),
    moveTo: ({ view }) => void flow.setViewport(view, { duration: MOVE_MS }),
    scrollTo: ({ at }) => {
      if (scrollTimer.current) clearTimeout(scrollTimer.current);
      scrollTimer.current = setTimeout(() => {
        scrollTimer.current = null;
        void flow.setCenter(at.x, at.y, { zoom: SCROLL_ZOOM, duration: SCROLL_MS });
      }, SCROLL_DELAY_MS);
    },
  });
}
