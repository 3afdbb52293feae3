// The rules that pick the items an action works on, and the menu bar's statistic.

import type { EdgeRoutingMode } from "../../settings/switches";
import type { CanvasSelection, ExpandOverrides } from "../../store/workspaceStore";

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
