// The canvas's decisions as plain functions: the element lists handed to the
// node-graph canvas, their selection flags and stacking, click and drop rules.

import type { Edge, Node } from "@xyflow/react";
import type { NodePosition, TesEdge, TesNode, WaypointPoint } from "../api/types";
import { drawnSize } from "./nodeHelpers";

export const NODE_TYPE = "tesNode";
export const EDGE_TYPE = "tesEdge";
export const REMAP_SUFFIX = "__remap";
export const ACTIVE_Z = 100001;
export const CLICK_SELECTED_Z = 100000;
export const CARD_Z_BASE = 1000;
export const GRID = 24;
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 2;
export const COMPACT_BELOW = 0.2;

/** The node record as element data (the canvas wants an open record type). */
export type CardData = TesNode & Record<string, unknown>;
export type CardNode = Node<CardData, typeof NODE_TYPE>;
export type LodTier = "full" | "compact";

/** An element id without the suffix of an edge redirected to a minimised region. */
export function realId(id: string): string {
  return id.endsWith(REMAP_SUFFIX) ? id.slice(0, -REMAP_SUFFIX.length) : id;
}

/** The canvas margin for a fraction of the view (a unitless number would be pixels). */
export function viewMargin(fraction: number): `${number}%` {
  return `${fraction * 100}%`;
}

export function lodTierOf(zoom: number): LodTier {
  return zoom < COMPACT_BELOW ? "compact" : "full";
}

/** The single selection and the click multi-selection, the two sources of `selected`. */
export interface ClickSelection {
  singleId: string | null;
  multi: readonly string[];
}

/** The flag an element gets from the click selection. */
export function clickSelected(id: string, sel: ClickSelection): boolean {
  return sel.multi.length > 0 ? sel.multi.includes(id) : id === sel.singleId;
}

/**
 * An element's `selected` flag on a rebuild: rewritten from the click selection when
 * it changed since the last rebuild, else the flag the canvas holds (a marquee's).
 */
export function selectedOnRebuild(
  id: string,
  sel: ClickSelection,
  rewrite: boolean,
  current: boolean | undefined,
): boolean {
  if (rewrite || current === undefined) return clickSelected(id, sel);
  return current;
}

/** A card's canvas z-index: the active card, then the click selection, then its own order. */
export function cardZIndex(node: Pick<TesNode, "id" | "zOrder">, activeId: string | null, sel: ClickSelection): number {
  if (node.id === activeId) return ACTIVE_Z;
  if (node.id === sel.singleId || sel.multi.includes(node.id)) return CLICK_SELECTED_Z;
  return CARD_Z_BASE + (node.zOrder ?? 0);
}

export interface NodeElementInputs {
  nodes: readonly TesNode[];
  pinnedNodeIds: ReadonlySet<string>;
  readOnly: boolean;
  activeId: string | null;
  selection: ClickSelection;
}

/**
 * The card elements. `previous` is what the canvas holds now: its selection flags
 * are kept unless `rewrite`, and a card being dragged keeps its drag position.
 */
export function buildNodeElements(
  inputs: NodeElementInputs,
  previous: ReadonlyMap<string, CardNode>,
  rewrite: boolean,
): CardNode[] {
  return inputs.nodes.map((node) => {
    const prev = previous.get(node.id);
    const size = drawnSize(node);
    const x = prev?.dragging ? prev.position.x : node.x;
    const y = prev?.dragging ? prev.position.y : node.y;
    const selected = selectedOnRebuild(node.id, inputs.selection, rewrite, prev?.selected);
    const draggable = !inputs.readOnly && !inputs.pinnedNodeIds.has(node.id);
    const zIndex = cardZIndex(node, inputs.activeId, inputs.selection);
    // An element that did not change keeps its identity, so the canvas skips it.
    if (
      prev &&
      prev.data === node &&
      prev.position.x === x &&
      prev.position.y === y &&
      !!prev.selected === selected &&
      prev.draggable === draggable &&
      prev.zIndex === zIndex &&
      prev.width === size?.width &&
      prev.height === size?.height
    )
      return prev;
    const element: CardNode = {
      id: node.id,
      type: NODE_TYPE,
      position: { x, y },
      data: node as CardData,
      selected,
      draggable,
      zIndex,
    };
    if (size) {
      element.width = size.width;
      element.height = size.height;
    }
    if (prev?.dragging) element.dragging = true;
    if (prev?.measured) element.measured = prev.measured;
    return element;
  });
}

/** What an edge element carries: the record and the callbacks its drawing calls. */
export type EdgeData = TesEdge & {
  onWaypointsChange: (id: string, waypoints: WaypointPoint[] | null) => void;
  onHoverChange: (id: string, hovered: boolean) => void;
  onEdgeLabelChange: (id: string, label: string | null) => void;
  remoteSelColor?: string;
} & Record<string, unknown>;
export type GraphEdgeElement = Edge<EdgeData, typeof EDGE_TYPE>;

/** An edge as drawn: its element id and ends, which differ from the record's when redirected. */
export interface DrawnEdge {
  edge: TesEdge;
  id: string;
  source: string;
  target: string;
  redirected: boolean;
}

/** The record's own ends. */
export function drawnAsStored(edges: readonly TesEdge[]): DrawnEdge[] {
  return edges.map((edge) => ({ edge, id: edge.id, source: edge.sourceId, target: edge.targetId, redirected: false }));
}

/** While cards are hidden (`anyHidden`) no edge is drawn selected; redirected ones cannot be reconnected. */
export function buildEdgeElements(
  drawn: readonly DrawnEdge[],
  selection: ClickSelection,
  previous: ReadonlyMap<string, GraphEdgeElement>,
  rewrite: boolean,
  dataOf: (edge: TesEdge) => EdgeData,
  anyHidden = false,
): GraphEdgeElement[] {
  return drawn.map(({ edge, id, source, target, redirected }) => ({
    id,
    type: EDGE_TYPE,
    source,
    target,
    sourceHandle: edge.sourceHandle,
    targetHandle: edge.targetHandle,
    data: dataOf(edge),
    reconnectable: !redirected,
    // Above the drawn layer, below the cards.
    zIndex: 1,
    selected: anyHidden ? false : selectedOnRebuild(edge.id, selection, rewrite, previous.get(edge.id)?.selected),
  }));
}

/** The two end cards of the edge under the pointer. */
export function hoveredEndpoints(
  edges: readonly Pick<TesEdge, "id" | "sourceId" | "targetId">[],
  hoveredId: string | null,
): ReadonlySet<string> {
  if (hoveredId === null) return new Set();
  const id = realId(hoveredId);
  const edge = edges.find((e) => e.id === id);
  return edge ? new Set([edge.sourceId, edge.targetId]) : new Set();
}

/** One count per edge end. */
export function edgeCountByNodeId(edges: readonly Pick<TesEdge, "sourceId" | "targetId">[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const e of edges) {
    counts.set(e.sourceId, (counts.get(e.sourceId) ?? 0) + 1);
    counts.set(e.targetId, (counts.get(e.targetId) ?? 0) + 1);
  }
  return counts;
}

/**
 * A modifier click: the id joins the multi-selection or leaves it; an empty set
 * first takes the single selected node, else the single selected region.
 */
export function toggleMultiSelection(
  multi: readonly string[],
  id: string,
  singleNodeId: string | null,
  singleRegionId: string | null,
): string[] {
  if (multi.includes(id)) return multi.filter((m) => m !== id);
  const seed = multi.length > 0 ? [...multi] : [singleNodeId ?? singleRegionId].filter((s): s is string => s != null);
  return seed.includes(id) ? seed.filter((m) => m !== id) : [...seed, id];
}

/** A pick-up that is not part of a multi-item canvas selection makes the picked card the single selection. */
export function pickUpSelects(pickedSelected: boolean, selectedCount: number): boolean {
  return !pickedSelected || selectedCount <= 1;
}

/** The positions stored at a drop: the dropped cards (regions left out). */
export function dropPositions(dragged: readonly Pick<Node, "id" | "type" | "position">[]): NodePosition[] {
  return dragged.filter((n) => n.type === NODE_TYPE).map((n) => ({ id: n.id, x: n.position.x, y: n.position.y }));
}

/** A connection is valid between two different elements that are not regions. */
export function connectionAllowed(
  source: string | null | undefined,
  target: string | null | undefined,
  regionIds: ReadonlySet<string>,
): boolean {
  return !!source && !!target && source !== target && !regionIds.has(source) && !regionIds.has(target);
}
