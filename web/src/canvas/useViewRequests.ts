// The workspace's requests to the view: counters that fit, select or zoom once per
// change, and the target view and scroll point that move it for every new value.

import type { Node, ReactFlowInstance, Viewport } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useLatest } from "../app/useLatest";
import { NODE_TYPE, viewMargin, type GraphEdgeElement } from "./canvasLogic";

export interface ViewRequests {
  fitViewTrigger?: number;
  selectAllTrigger?: number;
  zoomToSelectionTrigger?: number;
  targetViewport?: Viewport | null;
  onTargetViewportConsumed?: () => void;
  scrollToPos?: { x: number; y: number } | null;
  onScrolled?: () => void;
}

const MOVE_MS = 400;
const SCROLL_DELAY_MS = 80;
const SCROLL_MS = 500;
const SCROLL_ZOOM = 1.1;

/** Runs the action once per change of the counter; its value at first show does not fire. */
export function useCounter(value: number | undefined, action: () => void): void {
  const last = useRef(value);
  const act = useLatest(action);
  useEffect(() => {
    if (value === last.current) return;
    last.current = value;
    act.current();
  }, [value, act]);
}

/** Fits every element, or the given cards, with a margin that is a fraction of the view. */
function fit<N extends Node>(flow: ReactFlowInstance<N, GraphEdgeElement>, margin: number, nodes?: { id: string }[]) {
  void flow.fitView({ padding: viewMargin(margin), duration: MOVE_MS, nodes });
}

export function useViewRequests<N extends Node>(
  flow: ReactFlowInstance<N, GraphEdgeElement>,
  requests: ViewRequests,
  selectAll: () => void,
): void {
  const latest = useLatest(requests);

  useCounter(requests.fitViewTrigger, () => fit(flow, 0.15));
  useCounter(requests.selectAllTrigger, selectAll);
  useCounter(requests.zoomToSelectionTrigger, () => {
    const cards = flow.getNodes().filter((n) => n.type === NODE_TYPE && n.selected);
    if (cards.length > 0) fit(flow, 0.25, cards);
    else fit(flow, 0.15);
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
