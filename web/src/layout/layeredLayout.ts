// Layered layout of the whole graph: every node a 200 x 80 box, ranks from top
// to bottom or left to right. It runs in a worker of its own, fetched on first use,
// so that the window stays live while a big map is laid out; a run can be cancelled.

import type { NodePosition, TesEdge, TesNode } from "../api/types";
import { NODE_HALF_HEIGHT, NODE_HALF_WIDTH } from "../canvas/nodeHelpers";
import type { LayeredGraph } from "./layeredEngine";
import type { LayoutWorkerAnswer } from "./layout.worker";

export type LayoutDirection = "TB" | "LR";

/** How a caller follows a run: its progress from 0 to 1, and a signal that cancels it. */
export interface LayoutRun {
  signal?: AbortSignal;
  onProgress?: (done: number) => void;
}

/** The rejection of a cancelled run. */
export class LayoutCancelled extends Error {
  constructor() {
    super("Layout cancelled");
    this.name = "LayoutCancelled";
  }
}

/** One position per node, in the order given. */
export async function layeredLayout(
  nodes: readonly Pick<TesNode, "id" | "x" | "y">[],
  edges: readonly Pick<TesEdge, "sourceId" | "targetId">[],
  direction: LayoutDirection = "TB",
  run: LayoutRun = {},
): Promise<NodePosition[]> {
  const index = new Map<string, number>();
  nodes.forEach((n, i) => index.set(n.id, i));
  const sources: number[] = [];
  const targets: number[] = [];
  for (const e of edges) {
    const s = index.get(e.sourceId);
    const t = index.get(e.targetId);
    if (s !== undefined && t !== undefined) {
      sources.push(s);
      targets.push(t);
    }
  }
  const graph: LayeredGraph = {
    count: nodes.length,
    sources: Int32Array.from(sources),
    targets: Int32Array.from(targets),
    direction,
  };
  const centres = await computeCentres(graph, run);
  return nodes.map((n, i) => ({
    id: n.id,
    x: centres[2 * i] - NODE_HALF_WIDTH,
    y: centres[2 * i + 1] - NODE_HALF_HEIGHT,
  }));
}

function computeCentres(graph: LayeredGraph, run: LayoutRun): Promise<Float64Array> {
  if (run.signal?.aborted) return Promise.reject(new LayoutCancelled());
  // Without workers (the test environment) the same code runs here.
  if (typeof Worker === "undefined")
    return import("./layeredEngine").then(({ layeredCentres }) => layeredCentres(graph, undefined, run.onProgress));
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./layout.worker.ts", import.meta.url), { type: "module" });
    const end = () => {
      worker.terminate();
      run.signal?.removeEventListener("abort", cancel);
    };
    const cancel = () => {
      end();
      reject(new LayoutCancelled());
    };
    run.signal?.addEventListener("abort", cancel);
    worker.onmessage = (event: MessageEvent<LayoutWorkerAnswer>) => {
      if (event.data.kind === "progress") run.onProgress?.(event.data.done);
      else {
        end();
        resolve(event.data.centres);
      }
    };
    worker.onerror = (event) => {
      end();
      reject(new Error(event.message || "The layout failed"));
    };
    worker.postMessage(graph, [graph.sources.buffer, graph.targets.buffer]);
  });
}
