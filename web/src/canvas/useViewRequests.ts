// The workspace's requests to the view: its commands that fit, select or zoom once
// each time they are given, and the target view and scroll point that move it for
// every new value.

import type { Node, ReactFlowInstance, Viewport } from "@xyflow/react";
import { useEffect } from "react";
import { useViewCommands } from "../store/useViewCommands";
import type { ViewCommands } from "../store/workspaceStore";
import { useLatest } from "../util/useLatest";
import { viewMargin, type GraphEdgeElement } from "./canvasLogic";
import type { Box } from "./spatialIndex";

export interface ViewRequests {
  /** The workspace's view commands. */
  viewCommands?: ViewCommands;
  targetViewport?: Viewport | null;
  onTargetViewportConsumed?: () => void;
  scrollToPos?: { x: number; y: number } | null;
  onScrolled?: () => void;
}

const MOVE_MS = 400;
const SCROLL_DELAY_MS = 80;
const SCROLL_MS = 500;
const SCROLL_ZOOM = 1.1;

/** The boxes a fit is about: every element, or the cards selected in the canvas (none when nothing is). */
export interface FitBoxes {
  all: () => Box | null;
  selectedCards: () => Box | null;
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
  requests: ViewRequests,
  selectAll: () => void,
  boxes: FitBoxes,
): void {
  const latest = useLatest(requests);
  const fit = useLatest(boxes);

  useViewCommands(requests.viewCommands, {
    fitView: () => fitBox(flow, fit.current.all(), 0.15, MOVE_MS),
    selectAll,
    zoomToSelection: () => {
      const cards = fit.current.selectedCards();
      if (cards) fitBox(flow, cards, 0.25, MOVE_MS);
      else fitBox(flow, fit.current.all(), 0.15, MOVE_MS);
    },
  });

  const { targetViewport, scrollToPos } = requests;
  useEffect(() => {
    if (!targetViewport) return;
    let live = true;
    void flow.setViewport(targetViewport, { duration: MOVE_MS }).then(() => {
      if (live) latest.current.onTargetViewportConsumed?.();
    });
    return () => {
      live = false;
    };
  }, [targetViewport, flow, latest]);

  useEffect(() => {
    if (!scrollToPos) return;
    let live = true;
    const timer = setTimeout(() => {
      void flow.setCenter(scrollToPos.x, scrollToPos.y, { zoom: SCROLL_ZOOM, duration: SCROLL_MS }).then(() => {
        if (live) latest.current.onScrolled?.();
      });
    }, SCROLL_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [scrollToPos, flow, latest]);
}
