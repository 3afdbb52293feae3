// The impact trace computed in the page, for a guest whose map is the host's and
// not any local tab: the same walk and answer as the native trace command.

import type { TesEdge, TraceResult, TracedNode } from "../api/types";
import type { TraceDirection } from "../store/workspaceStore";

export type { TraceDirection };

/** Orders texts by code point, which is the native side's byte order of their UTF-8 form. */
export function compareCodePoints(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a.codePointAt(i)!;
    const y = b.codePointAt(i)!;
    if (x !== y) return x - y;
    if (x > 0xffff) i++;
  }
  return a.length - b.length;
}

/**
 * Breadth-first from the seed over the edges in list order (targets downstream, sources upstream).
 * Every edge leaving a reached node is listed; each node appears once, at its first hop.
 */
export function traceGraph(
  seedId: string,
  edges: readonly Pick<TesEdge, "id" | "sourceId" | "targetId">[],
  direction: TraceDirection,
): TraceResult {
  const down = direction === "downstream";
  const adjacency = new Map<string, { next: string; edge: string }[]>();
  for (const e of edges) {
    const from = down ? e.sourceId : e.targetId;
    const steps = adjacency.get(from) ?? [];
    steps.push({ next: down ? e.targetId : e.sourceId, edge: e.id });
    adjacency.set(from, steps);
  }
  const hops = new Map<string, number>([[seedId, 0]]);
  const recorded = new Set<string>();
  const queue = [seedId];
  let maxHop = 0;
  for (let head = 0; head < queue.length; head++) {
    const node = queue[head];
    const nextHop = hops.get(node)! + 1;
    for (const step of adjacency.get(node) ?? []) {
      recorded.add(step.edge);
      if (hops.has(step.next)) continue;
      hops.set(step.next, nextHop);
      queue.push(step.next);
      maxHop = Math.max(maxHop, nextHop);
    }
  }
  const nodes: TracedNode[] = [...hops].map(([id, hop]) => ({ id, hop }));
  nodes.sort((a, b) => a.hop - b.hop || compareCodePoints(a.id, b.id));
  return {
    seedId,
    direction,
    nodes,
    edgeIds: [...recorded].sort(compareCodePoints),
    reachedCount: nodes.length - 1,
    maxHop,
  };
}
