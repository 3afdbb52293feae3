// The workspace's selected node, edge and region and its one open side panel,
// as plain transitions over one value.

import type { TesEdge, TesNode, TesRegion } from "../api/types";
import type { Point } from "../util/positions";

export type Panel =
  | { kind: "none" }
  | { kind: "createNode"; position: Point }
  | { kind: "editNode"; node: TesNode }
  | { kind: "editEdge"; edge: TesEdge }
  | { kind: "createRegion"; position: Point }
  | { kind: "editRegion"; region: TesRegion };

export interface SelectionState {
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
  panel: Panel;
}

export const NO_PANEL: Panel = { kind: "none" };

export const EMPTY_SELECTION: SelectionState = {
  selectedNodeId: null,
  selectedEdgeId: null,
  selectedRegionId: null,
  panel: NO_PANEL,
};

const CLEARED = { selectedNodeId: null, selectedEdgeId: null, selectedRegionId: null };

/** Selecting a node opens its panel and drops the edge and region; nothing clears the node only. */
export function selectNode(s: SelectionState, node: TesNode | null): SelectionState {
  if (!node) return { ...s, selectedNodeId: null };
  return { ...CLEARED, selectedNodeId: node.id, panel: { kind: "editNode", node } };
}

export function selectEdge(s: SelectionState, edge: TesEdge | null): SelectionState {
  if (!edge) return { ...s, selectedEdgeId: null };
  return { ...CLEARED, selectedEdgeId: edge.id, panel: { kind: "editEdge", edge } };
}

export function selectRegion(s: SelectionState, region: TesRegion | null): SelectionState {
  if (!region) return { ...s, selectedRegionId: null };
  return { ...CLEARED, selectedRegionId: region.id, panel: { kind: "editRegion", region } };
}

/** A node reached from a list or a search: its panel, selected, the region dropped (the edge kept). */
export function navigateToNode(s: SelectionState, node: TesNode): SelectionState {
  return { ...s, selectedNodeId: node.id, selectedRegionId: null, panel: { kind: "editNode", node } };
}

export function navigateToRegion(s: SelectionState, region: TesRegion): SelectionState {
  return {
    ...s,
    selectedNodeId: null,
    selectedEdgeId: null,
    selectedRegionId: region.id,
    panel: { kind: "editRegion", region },
  };
}

/** A click on the empty canvas closes the open panel and clears the selection, only while a panel is open. */
export function paneClick(s: SelectionState): SelectionState {
  if (s.panel.kind === "none") return s;
  return { ...CLEARED, panel: NO_PANEL };
}

export function closePanel(s: SelectionState): SelectionState {
  return s.panel.kind === "none" ? s : { ...s, panel: NO_PANEL };
}

/** The node panel in create mode with the selection cleared; a read-only workspace never creates. */
export function createNodeAt(s: SelectionState, position: Point, readOnly: boolean): SelectionState {
  if (readOnly) return s;
  return { ...CLEARED, panel: { kind: "createNode", position } };
}

/**
 * The region panel in create mode. From the canvas a read-only workspace never creates; the
 * "Add Region" menu item opens it anyway and the panel itself is read-only then.
 */
export function createRegionAt(
  s: SelectionState,
  position: Point,
  readOnly: boolean,
  from: "canvas" | "menu",
): SelectionState {
  if (readOnly && from === "canvas") return s;
  return { ...CLEARED, panel: { kind: "createRegion", position } };
}

/** An edge that left the graph (deleted, undone, reloaded away) takes its panel and selection with it. */
export function dropMissingEdge(s: SelectionState, edges: readonly { id: string }[]): SelectionState {
  const has = (id: string) => edges.some((e) => e.id === id);
  const panelGone = s.panel.kind === "editEdge" && !has(s.panel.edge.id);
  const idGone = s.selectedEdgeId !== null && !has(s.selectedEdgeId);
  if (!panelGone && !idGone) return s;
  return { ...s, selectedEdgeId: idGone ? null : s.selectedEdgeId, panel: panelGone ? NO_PANEL : s.panel };
}

/** The node and every node joined to it by an edge, either way. */
export function relatedNodeIds(nodeId: string, edges: readonly { sourceId: string; targetId: string }[]): Set<string> {
  const out = new Set([nodeId]);
  for (const e of edges) {
    if (e.sourceId === nodeId) out.add(e.targetId);
    if (e.targetId === nodeId) out.add(e.sourceId);
  }
  return out;
}
