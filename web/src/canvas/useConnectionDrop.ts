// The canvas library's connection events for new connections dragged from a card's
// handle: where the drag ends, the card under the pointer decides (connectionDrop.ts).
// An edge end's drag reports its start and end through the same events; it is left
// to the library and the reconnection handlers.

import type { Connection } from "@xyflow/react";
import { useMemo, useRef } from "react";
import type { Point } from "../util/positions";
import { useLatest } from "../util/useLatest";
import { dropConnection, type DropConnection } from "./connectionDrop";
import type { Box, SpatialIndex } from "./spatialIndex";

const UNSNAPPED = { snapToGrid: false };

export interface ConnectionDropInputs {
  screenToFlowPosition: (p: Point, options?: { snapToGrid?: boolean }) => Point;
  /** The card element type's class on the page. */
  cardClass: string;
  /** Every card's box, also those that are no page element now. */
  cardIndex: () => SpatialIndex | null;
  /** A new connection the drop makes, before the canvas's validity rule. */
  onConnect: (c: DropConnection) => void;
  /** The card a connection (or an edge end's drag) is being dragged from, or null when it ends. */
  onConnecting: (nodeId: string | null) => void;
}

/** A page element's box in canvas units. */
function elementBox(e: Element, toFlow: ConnectionDropInputs["screenToFlowPosition"]): Box {
  const r = e.getBoundingClientRect();
  const a = toFlow({ x: r.left, y: r.top }, UNSNAPPED);
  const b = toFlow({ x: r.right, y: r.bottom }, UNSNAPPED);
  return { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y };
}

/**
 * The card under a window point: the card element shown there (its box as drawn, details
 * open or not), else the topmost card of the index whose element is not shown (a card not
 * yet measured is hidden, and at the compact level most cards have no element).
 */
function cardUnder(inputs: ConnectionDropInputs, x: number, y: number): { id: string; box: Box } | null {
  const hit = document.elementFromPoint(x, y);
  const element = hit?.closest(`.${inputs.cardClass}`);
  const id = element?.getAttribute("data-id");
  if (element && id) return { id, box: elementBox(element, inputs.screenToFlowPosition) };
  const item = inputs.cardIndex()?.at(inputs.screenToFlowPosition({ x, y }, UNSNAPPED))[0];
  if (!item) return null;
  const shown = document.querySelector(`.${inputs.cardClass}[data-id="${CSS.escape(item.id)}"]`);
  return shown && getComputedStyle(shown).visibility !== "hidden" ? null : { id: item.id, box: item.box };
}

export function useConnectionDrop(inputs: ConnectionDropInputs) {
  const latest = useLatest(inputs);
  // The new connection being dragged, and the library's own drop for it until the drag ends.
  const start = useRef<{ nodeId: string; handleId: string | null } | null>(null);
  const library = useRef<DropConnection | null>(null);
  return useMemo(
    () => ({
      onConnect: (c: Connection) => {
        library.current = { ...c, sourceHandle: c.sourceHandle ?? null, targetHandle: c.targetHandle ?? null };
      },
      onConnectStart: (e: unknown, s: { nodeId: string | null; handleId: string | null }) => {
        library.current = null;
        // An edge end's drag starts on the edge, not on a card's handle.
        const onHandle = e instanceof Event && e.target instanceof Element && !!e.target.closest(".react-flow__handle");
        start.current = onHandle && s.nodeId ? { nodeId: s.nodeId, handleId: s.handleId ?? null } : null;
        latest.current.onConnecting(s.nodeId ?? null);
      },
      onConnectEnd: (e: MouseEvent | TouchEvent) => {
        const from = start.current;
        const chosen = library.current;
        start.current = null;
        library.current = null;
        const i = latest.current;
        i.onConnecting(null);
        if (!from) return;
        const at = "changedTouches" in e ? e.changedTouches[0] : e;
        if (!at) return;
        const onHandle = !!document.elementFromPoint(at.clientX, at.clientY)?.closest(".react-flow__handle");
        const point = i.screenToFlowPosition({ x: at.clientX, y: at.clientY }, UNSNAPPED);
        const c = dropConnection(from, onHandle ? null : cardUnder(i, at.clientX, at.clientY), point, chosen, onHandle);
        if (c) i.onConnect(c);
      },
    }),
    [latest],
  );
}
