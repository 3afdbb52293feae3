// The workspace's item sets and the rules that pick the items an action works on.

import type { TesEdge } from "../../api/types";
import type { EdgeRoutingMode } from "../../settings/switches";

export { deriveItemSets, type ItemSets } from "../../store/itemSets";

/** A copy of the set with the id in it or not. */
export function withMember(set: ReadonlySet<string>, id: string, member: boolean): Set<string> {
  const out = new Set(set);
  if (member) out.add(id);
  else out.delete(id);
  return out;
}

export type ExpandOverrides = ReadonlyMap<string, boolean>;

export type ExpandToggle = { flipDefault: true } | { flipDefault: false; overrides: Map<string, boolean> };

/**
 * Toggling expansion: without targets the default flips and every override goes; with
 * targets, all expand unless every one is expanded already, then all collapse.
 */
export function toggleExpand(
  targets: readonly string[],
  overrides: ExpandOverrides,
  pinnedExpandIds: ReadonlySet<string>,
  expandByDefault: boolean,
): ExpandToggle {
  if (targets.length === 0) return { flipDefault: true };
  const expanded = (id: string) => overrides.get(id) ?? (pinnedExpandIds.has(id) || expandByDefault);
  const value = !targets.every(expanded);
  const out = new Map(overrides);
  for (const id of targets) out.set(id, value);
  return { flipDefault: false, overrides: out };
}

/** The node and every node joined to it by an edge, either way. */
export function relatedNodeIds(nodeId: string, edges: readonly TesEdge[]): Set<string> {
  const out = new Set([nodeId]);
  for (const e of edges) {
    if (e.sourceId === nodeId) out.add(e.targetId);
    if (e.targetId === nodeId) out.add(e.sourceId);
  }
  return out;
}

export interface CanvasSelection {
  nodeIds: string[];
  edgeIds: string[];
}

export interface Selected {
  canvas: CanvasSelection;
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
}

export function anythingSelected(s: Selected): boolean {
  return (
    s.canvas.nodeIds.length > 0 ||
    s.canvas.edgeIds.length > 0 ||
    s.selectedNodeId !== null ||
    s.selectedEdgeId !== null ||
    s.selectedRegionId !== null
  );
}

/** A drag longer than this on either axis drops the order in which the nodes were picked. */
export const DRAG_THRESHOLD = 10;

export function keepsPickingOrder(selectedCount: number, drag: { dx: number; dy: number }): boolean {
  if (selectedCount === 0) return false;
  if (selectedCount === 1) return true;
  return Math.abs(drag.dx) <= DRAG_THRESHOLD && Math.abs(drag.dy) <= DRAG_THRESHOLD;
}

/** The menu bar's one-line statistic. */
export function statText(nodeCount: number, regionCount: number, edgeCount: number, undoCount: number): string {
  const parts = [`${nodeCount} nodes`, `${regionCount} regions`, `${edgeCount} edges`];
  if (undoCount > 0) parts.push(`↩ ${undoCount}`);
  return parts.join(" · ");
}

const ROUTING_ORDER: readonly EdgeRoutingMode[] = ["bezier", "waypoints", "orthogonal"];

/** The routing mode after this one, round; an unknown mode gives the first. */
export function nextRoutingMode(mode: string): EdgeRoutingMode {
  const i = ROUTING_ORDER.indexOf(mode as EdgeRoutingMode);
  return i < 0 ? ROUTING_ORDER[0] : ROUTING_ORDER[(i + 1) % ROUTING_ORDER.length];
}
