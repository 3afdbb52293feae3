// Layered layout of the whole graph: every node a 200 x 80 box, ranks from top
// to bottom or left to right. The layout library is loaded on first use, in a
// chunk of its own.

import type { NodePosition, TesEdge, TesNode } from "../api/types";
import { NODE_HALF_HEIGHT, NODE_HALF_WIDTH, NODE_HEIGHT, NODE_WIDTH } from "../canvas/nodeHelpers";

export type LayoutDirection = "TB" | "LR";

type Dagre = typeof import("@dagrejs/dagre");

let loading: Promise<Dagre> | null = null;

/** The library, fetched once; a failed fetch is tried again next time. */
export function loadLayoutLibrary(): Promise<Dagre> {
  loading ??= import("@dagrejs/dagre").catch((err: unknown) => {
    loading = null;
    throw err;
  });
  return loading;
}

/** One position per node, in the order given; a node the layout did not place keeps its own. */
export async function layeredLayout(
  nodes: readonly Pick<TesNode, "id" | "x" | "y">[],
  edges: readonly Pick<TesEdge, "sourceId" | "targetId">[],
  direction: LayoutDirection = "TB",
): Promise<NodePosition[]> {
  const { graphlib, layout } = await loadLayoutLibrary();
  const g = new graphlib.Graph({ multigraph: false });
  g.setGraph({ rankdir: direction, nodesep: 60, ranksep: 100 });
  g.setDefaultEdgeLabel(() => ({}));
  for (const n of nodes) g.setNode(n.id, { width: NODE_WIDTH, height: NODE_HEIGHT });
  for (const e of edges) {
    if (g.hasNode(e.sourceId) && g.hasNode(e.targetId)) g.setEdge(e.sourceId, e.targetId);
  }
  layout(g);
  return nodes.map((n) => {
    const placed = g.node(n.id) as { x?: number; y?: number } | undefined;
    if (typeof placed?.x !== "number" || typeof placed.y !== "number") return { id: n.id, x: n.x, y: n.y };
    return { id: n.id, x: placed.x - NODE_HALF_WIDTH, y: placed.y - NODE_HALF_HEIGHT };
  });
}
