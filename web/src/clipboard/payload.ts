// The in-app clipboard's content and the selection it is copied from: the copied
// nodes (with those inside copied regions), the edges among them, the regions and
// which of them were pinned, locked or minimised.

import type { TesEdge, TesNode, TesRegion } from "../api/types";
import { nodesInRegion } from "../regions/geometry";

export interface ClipboardPayload {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  pinnedNodeIds: string[];
  pinnedExpandIds: string[];
  lockedRegionIds: string[];
  minimizedRegionIds: string[];
}

/** Canvases move pasted items this far right and down from the copied ones. */
export const PASTE_OFFSET = 40;

export interface Graph {
  nodes: readonly TesNode[];
  edges: readonly TesEdge[];
  regions: readonly TesRegion[];
}

export interface SplitIds {
  nodeIds: string[];
  edgeIds: string[];
  regionIds: string[];
}

/** Sorts ids by kind: regions and edges by their lists, everything else counts as a node. */
export function splitSelectionIds(graph: Pick<Graph, "edges" | "regions">, ids: readonly string[]): SplitIds {
  const regionIds = new Set(graph.regions.map((r) => r.id));
  const edgeIds = new Set(graph.edges.map((e) => e.id));
  const out: SplitIds = { nodeIds: [], edgeIds: [], regionIds: [] };
  for (const id of ids) {
    if (regionIds.has(id)) out.regionIds.push(id);
    else if (edgeIds.has(id)) out.edgeIds.push(id);
    else out.nodeIds.push(id);
  }
  return out;
}

export interface SelectionIds {
  /** Card and region ids of the canvas selection, and its edge ids. */
  canvas: { nodeIds: readonly string[]; edgeIds: readonly string[] };
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  selectedRegionId: string | null;
}

/** The card ids keys and the clipboard work on: the canvas selection, else the single selections. */
export function selectionCardIds(s: SelectionIds): string[] {
  if (s.canvas.nodeIds.length > 0) return [...s.canvas.nodeIds];
  return [s.selectedNodeId, s.selectedRegionId].filter((id): id is string => id !== null);
}

export function selectionEdgeIds(s: SelectionIds): string[] {
  if (s.canvas.edgeIds.length > 0) return [...s.canvas.edgeIds];
  return s.selectedEdgeId ? [s.selectedEdgeId] : [];
}

/** What deleting the selection removes: its nodes and edges as one step, then its regions one by one. */
export function deleteSelectedTargets(s: SelectionIds, regions: readonly TesRegion[]): SplitIds {
  const split = splitSelectionIds({ edges: [], regions }, selectionCardIds(s));
  return { nodeIds: split.nodeIds, edgeIds: selectionEdgeIds(s), regionIds: split.regionIds };
}

export interface FlagSets {
  pinnedNodeIds: ReadonlySet<string>;
  pinnedExpandIds: ReadonlySet<string>;
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
}

/** The payload of the given card ids, or null when they name neither a node nor a region. */
export function buildPayload(graph: Graph, sets: FlagSets, cardIds: readonly string[]): ClipboardPayload | null {
  const split = splitSelectionIds(graph, cardIds);
  const picked = new Set(split.regionIds);
  const regions = graph.regions.filter((r) => picked.has(r.id));
  const nodeIds = new Set(split.nodeIds);
  // Regions bring the nodes inside them, not the regions inside them.
  for (const r of regions) for (const id of nodesInRegion(r, graph.nodes)) nodeIds.add(id);
  if (nodeIds.size === 0 && regions.length === 0) return null;
  const nodes = graph.nodes.filter((n) => nodeIds.has(n.id));
  const copied = new Set(nodes.map((n) => n.id));
  const regionIds = regions.map((r) => r.id);
  return {
    nodes,
    edges: graph.edges.filter((e) => copied.has(e.sourceId) && copied.has(e.targetId)),
    regions,
    pinnedNodeIds: nodes.filter((n) => sets.pinnedNodeIds.has(n.id)).map((n) => n.id),
    pinnedExpandIds: nodes.filter((n) => sets.pinnedExpandIds.has(n.id)).map((n) => n.id),
    lockedRegionIds: regionIds.filter((id) => sets.lockedRegionIds.has(id)),
    minimizedRegionIds: regionIds.filter((id) => sets.minimizedRegionIds.has(id)),
  };
}

export function payloadHasItems(p: ClipboardPayload | null): boolean {
  return p !== null && (p.nodes.length > 0 || p.regions.length > 0);
}
