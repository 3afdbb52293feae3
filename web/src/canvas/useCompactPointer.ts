// At the compact level, what lies under the pointer: the topmost card from the
// spatial index, else an edge within a few screen pixels of its drawn line. That
// card or edge becomes a page element, so the canvas library handles what follows.

import { useReactFlowStoreApi, type Node } from "@xyflow/react";
import { useCallback, useState, type PointerEvent, type RefObject } from "react";
import { pathOf } from "./compactPainter";
import type { Scene, SceneEdge } from "./compactScene";
import type { Box, SpatialIndex } from "./spatialIndex";

/** How near the line an edge is hit, in screen pixels either side. */
const EDGE_REACH = 4;

let probe: CanvasRenderingContext2D | null = null;
function probeContext(): CanvasRenderingContext2D | null {
  probe ??= document.createElement("canvas").getContext("2d");
  return probe;
}

export interface PointerHit {
  card: string | null;
  edge: string | null;
  /** While a connection is dragged: the cards around the pointer, so their handles can take the drop. */
  near: readonly string[];
}

const NONE: PointerHit = { card: null, edge: null, near: [] };
/** Around the pointer while connecting, in canvas units, and how many cards join at most. */
const NEAR_REACH = 300;
const NEAR_CAP = 12;

/** The element id of the canvas element an event came from, if any. */
function elementUnder(target: EventTarget | null, selector: string, attribute: string): string | null {
  return target instanceof Element ? (target.closest(selector)?.getAttribute(attribute) ?? null) : null;
}

/** What the pointer is tested against, as of the last render. */
export interface CompactPointerInputs {
  active: boolean;
  connecting: boolean;
  cardIndex: SpatialIndex | null;
  edgeIndex: SpatialIndex | null;
  scene: Scene;
}

const edgesOf = new WeakMap<Scene, Map<string, SceneEdge>>();
function edgeById(scene: Scene, id: string): SceneEdge | undefined {
  let map = edgesOf.get(scene);
  if (!map) {
    map = new Map(scene.edges.map((e) => [e.id, e]));
    edgesOf.set(scene, map);
  }
  return map.get(id);
}

const sized = new WeakMap<Node, { box: Box; node: Node }>();

/**
 * A card joining the page at the compact level, given its box's size: the canvas library keeps
 * an element it has not measured hidden, and a press that comes before it is measured would
 * reach the empty canvas behind the card. Once measured, the library's own size counts.
 */
export function shownAtOnce<N extends Node>(element: N, box: Box | undefined): N {
  if (!box || element.measured?.width) return element;
  const cached = sized.get(element);
  if (cached && cached.box.width === box.width && cached.box.height === box.height) return cached.node as N;
  const node = { ...element, initialWidth: box.width, initialHeight: box.height };
  sized.set(element, { box, node });
  return node;
}

export function useCompactPointer(
  screenToFlow: (p: { x: number; y: number }) => { x: number; y: number },
  inputs: RefObject<CompactPointerInputs>,
) {
  const { viewportStore } = useReactFlowStoreApi();
  const [hit, setHit] = useState<PointerHit>(NONE);

  const onPointerMove = useCallback(
    (e: PointerEvent) => {
      const { active, connecting, cardIndex, edgeIndex, scene } = inputs.current;
      // A press in progress is a pan, a marquee or a drag: what is live stays; while a
      // connection is dragged the card under the pointer joins, so it can take the drop.
      if (!active || !cardIndex || !edgeIndex || (e.buttons !== 0 && !connecting)) return;
      // A dragged connection's events come from the handle it started at: only the index tells.
      const onCard = connecting ? null : elementUnder(e.target, ".react-flow__node", "data-id");
      const onEdge = connecting ? null : elementUnder(e.target, ".react-flow__edge", "data-id");
      let next: PointerHit;
      if (onCard) next = { card: onCard, edge: null, near: [] };
      else if (onEdge) next = { card: null, edge: onEdge, near: [] };
      else {
        const p = screenToFlow({ x: e.clientX, y: e.clientY });
        const card = cardIndex.at(p)[0]?.id ?? null;
        const near = connecting
          ? cardIndex
              .touching({ x: p.x - NEAR_REACH, y: p.y - NEAR_REACH, width: 2 * NEAR_REACH, height: 2 * NEAR_REACH })
              .slice(0, NEAR_CAP)
              .map((i) => i.id)
          : [];
        next = card || connecting ? { card, edge: null, near } : { card: null, edge: edgeAt(p), near };
      }
      setHit((h) => (h.card === next.card && h.edge === next.edge && h.near.join() === next.near.join() ? h : next));

      function edgeAt(p: { x: number; y: number }): string | null {
        const ctx = probeContext();
        if (!ctx) return null;
        const zoom = viewportStore.getState().transform[2];
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.lineWidth = (2 * EDGE_REACH) / zoom;
        const near = edgeIndex!.at(p);
        for (const item of near) {
          const edge = edgeById(scene, item.id);
          if (edge && ctx.isPointInStroke(pathOf(edge), p.x, p.y)) return edge.id;
        }
        return null;
      }
    },
    [screenToFlow, inputs, viewportStore],
  );
  const onPointerLeave = useCallback(() => setHit(NONE), []);
  return { hit, onPointerMove, onPointerLeave };
}
