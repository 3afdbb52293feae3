// The edges at each node, indexed once per render so that no per-node step
// scans the whole edge list.

import type { TesEdge } from "../api/types";

export interface EdgeIndex {
  edges: readonly TesEdge[];
  /** The edges with the node at either end, each once, in edge-list order. */
  byNode: Map<string, TesEdge[]>;
  /** Edge ends at the node: every edge adds one to its source and one to its target. */
  degree: Map<string, number>;
}

export function indexEdges(edges: readonly TesEdge[]): EdgeIndex {
  const byNode = new Map<string, TesEdge[]>();
  const degree = new Map<string, number>();
  const add = (id: string, edge: TesEdge) => {
    const list = byNode.get(id);
    if (list) list.push(edge);
    else byNode.set(id, [edge]);
  };
  for (const edge of edges) {
    add(edge.sourceId, edge);
    if (edge.targetId !== edge.sourceId) add(edge.targetId, edge);
    degree.set(edge.sourceId, (degree.get(edge.sourceId) ?? 0) + 1);
    degree.set(edge.targetId, (degree.get(edge.targetId) ?? 0) + 1);
  }
  return { edges, byNode, degree };
}
