// Dragging a large selection: the canvas library would move every selected element on every
// pointer move, so a press on a card of a selection this large is taken here instead. The
// selected cards are painted once onto one layer that follows the pointer, and the drop goes
// through the same drop rules as any other, once, at the release.

import type { Node } from "@xyflow/react";
import { useCallback, useEffect, useRef, useState, type PointerEvent, type RefObject } from "react";
import { useLatest } from "../util/useLatest";
import { timed } from "../util/timed";
import type { Scene } from "./compactScene";

/** From this many dragged elements on, a drag moves one layer instead of the elements. */
export const LAYER_DRAG_MIN = 50;
/** How far the pointer goes before a press becomes a drag, in screen pixels. */
const DRAG_THRESHOLD = 2;
/** How long the layer waits at most for the dropped positions to reach the cards, and for the main layer to show them. */
const LAND_MS = 3000;
const NO_IDS: ReadonlySet<string> = new Set();
/** How many dropped cards the main layer takes back per frame after the drop. */
const LAND_STEP = 2500;

export interface LayerDrag<N extends Node = Node> {
  /** The dragged card ids: the main layer and the page leave them out while the drag lasts (and fewer of them
   * each frame as the drop lands). */
  ids: ReadonlySet<string>;
  /** The dragged cards' elements as the press found them, and their ids. */
  cards: ReadonlyMap<string, N>;
  dragged: ReadonlySet<string>;
  scene: Scene;
}

export interface SelectionDragInputs<N extends Node> {
  /** The elements as the canvas holds them, with their selection flags. */
  elements: () => readonly N[];
  /** The card element type; other selected elements (regions) move with the drop. */
  cardType: string;
  readOnly: boolean;
  zoom: () => number;
  snap: (p: { x: number; y: number }) => { x: number; y: number };
  /** The scene of the given cards and the edges between them, for the layer. */
  sceneOf: (ids: ReadonlySet<string>) => Scene;
  /** The drop of the moved elements at their new positions (the canvas's drop rules). */
  drop: (moved: N[]) => void;
  /** The card drawn at a screen point when it is not a page element (the drawn layer's), or null. */
  cardAt: (x: number, y: number) => string | null;
  /** The cards whose positions the layer waits for: it goes when they change. */
  cards: unknown;
  /** A press on a card of the selection released without a drag: a plain click on that card. */
  click: (card: N, e: globalThis.MouseEvent) => void;
}

/** The drag's offset from its start, in canvas units, for each moved element's start position. */
export function movedElements<N extends Node>(
  moving: readonly N[],
  dx: number,
  dy: number,
  snap: (p: { x: number; y: number }) => { x: number; y: number },
): N[] {
  return moving.map((n) => ({ ...n, position: snap({ x: n.position.x + dx, y: n.position.y + dy }) }));
}

/** The cards still left out of the main layer after one more step of the landing. */
export function landingStep(ids: ReadonlySet<string>, step: number): ReadonlySet<string> {
  const rest = new Set<string>();
  let skipped = 0;
  for (const id of ids) if (skipped++ >= step) rest.add(id);
  return rest;
}

export function useSelectionDrag<N extends Node>(inputs: SelectionDragInputs<N>) {
  const latest = useLatest(inputs);
  // `shown`: the drag's layer is painted, and the main layer leaves the dragged cards out.
  const [drag, setDrag] = useState<(LayerDrag<N> & { landed: boolean; shown: boolean }) | null>(null);
  const layerRef = useRef<HTMLCanvasElement>(null);

  // After the drop the layer stays until the cards have their new positions (or a while passed).
  // Then, from the frame after the one that took the positions, the main layer takes the dropped
  // cards back a share per frame, so that no frame makes the whole scene again; the drag's layer,
  // which shows them where they now are meanwhile, goes once the main layer has painted them.
  const { cards } = inputs;
  const dropped = useRef<unknown>(null);
  useEffect(() => {
    if (!drag?.landed) return;
    if (cards === dropped.current) {
      const timer = window.setTimeout(() => setDrag(null), LAND_MS);
      return () => clearTimeout(timer);
    }
    const main = () => layerRef.current?.parentElement?.querySelector<HTMLCanvasElement>("canvas.compact-layer");
    const paints = () => main()?.dataset.paints;
    const before = paints();
    const started = performance.now();
    let frame = 0;
    const next = () => {
      if (drag.ids.size > 0) setDrag({ ...drag, ids: landingStep(drag.ids, LAND_STEP) });
      else if (!main() || main()!.style.display === "none" || paints() !== before) setDrag(null);
      else if (performance.now() - started > LAND_MS) setDrag(null);
      else frame = requestAnimationFrame(next);
    };
    frame = requestAnimationFrame(() => (frame = requestAnimationFrame(next)));
    return () => cancelAnimationFrame(frame);
  }, [drag, cards]);

  const onPointerDownCapture = useCallback(
    (e: PointerEvent) => {
      const i = latest.current;
      if (e.button !== 0 || i.readOnly || e.shiftKey || e.ctrlKey || e.metaKey) return;
      const target = e.target instanceof Element ? e.target : null;
      // Handles start connections; only a press on a card's body drags.
      if (!target || target.closest(".react-flow__handle")) return;
      const element = target.closest(".react-flow__node");
      const onPane = !element && target.classList.contains("react-flow__pane");
      const id = element ? element.getAttribute("data-id") : onPane ? i.cardAt(e.clientX, e.clientY) : null;
      const elements = i.elements();
      const picked = elements.find((n) => n.id === id);
      if (!picked?.selected || picked.type !== i.cardType) return;
      const moving = elements.filter((n) => n.selected && n.draggable !== false);
      if (moving.length < LAYER_DRAG_MIN) return;
      // The library never sees this press (nor, prevented, the mouse events that would follow it):
      // neither its drag of every selected element nor a selection rectangle starts.
      e.stopPropagation();
      e.preventDefault();
      const pointer = e.pointerId;
      const start = { x: e.clientX, y: e.clientY };
      const zoom = i.zoom();
      let started = false;
      let frame = 0;
      let last = start;
      const offset = () => ({ dx: (last.x - start.x) / zoom, dy: (last.y - start.y) / zoom });
      // The layer lies over the view in screen pixels: it moves as far as the pointer did.
      const place = () => {
        frame = 0;
        const layer = layerRef.current;
        if (layer) layer.style.transform = `translate(${last.x - start.x}px, ${last.y - start.y}px)`;
      };
      const move = (ev: globalThis.PointerEvent) => {
        if (ev.pointerId !== pointer) return;
        last = { x: ev.clientX, y: ev.clientY };
        if (!started) {
          if (Math.hypot(last.x - start.x, last.y - start.y) < DRAG_THRESHOLD) return;
          started = true;
          const cards = new Map(moving.filter((n) => n.type === i.cardType).map((n) => [n.id, n]));
          const ids = new Set(cards.keys());
          const scene = timed("sceneOf", () => i.sceneOf(ids));
          setDrag({ ids, dragged: ids, cards, scene, landed: false, shown: false });
        }
        if (!frame) frame = requestAnimationFrame(place);
      };
      const up = (ev: globalThis.PointerEvent) => {
        if (ev.pointerId !== pointer) return;
        window.removeEventListener("pointermove", move, true);
        window.removeEventListener("pointerup", up, true);
        window.removeEventListener("pointercancel", up, true);
        cancelAnimationFrame(frame);
        // The click that ends the press reaches neither the canvas library nor the page behind the card.
        const swallow = (c: globalThis.MouseEvent) => c.stopPropagation();
        window.addEventListener("click", swallow, { capture: true, once: true });
        setTimeout(() => window.removeEventListener("click", swallow, true), 0);
        if (!started) {
          latest.current.click(picked, ev);
          return;
        }
        last = { x: ev.clientX, y: ev.clientY };
        place();
        const { dx, dy } = offset();
        const now = latest.current;
        dropped.current = now.cards;
        setDrag((d) => d && { ...d, landed: true });
        timed("drop", () => now.drop(movedElements(moving, dx, dy, now.snap)));
      };
      window.addEventListener("pointermove", move, true);
      window.addEventListener("pointerup", up, true);
      window.addEventListener("pointercancel", up, true);
    },
    [latest],
  );

  const onPainted = useCallback(() => setDrag((d) => d && (d.shown ? d : { ...d, shown: true })), []);
  // From the drop on the dragged cards stay out of the main layer, painted or not, so that it never makes them
  // all again at once.
  const leftOut: ReadonlySet<string> = drag?.shown || drag?.landed ? drag.ids : NO_IDS;
  // Their page elements come back once the layer has gone, not in a frame that takes cards back on the main layer.
  const pageLeftOut: ReadonlySet<string> = drag?.shown || drag?.landed ? drag.dragged : NO_IDS;
  return {
    drag,
    leftOut,
    pageLeftOut,
    onPainted,
    layerRef: layerRef as RefObject<HTMLCanvasElement | null>,
    onPointerDownCapture,
  };
}
