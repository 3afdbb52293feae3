// The impact trace of the workspace: its seed and direction, the newest answer
// of the trace (the native command, or the page's own walk for a guest), and the
// sets the canvas marks. It follows edits of the edges and ends when its seed goes.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TesEdge, TesNode, TraceResult } from "../api/types";
import { useLatest } from "../util/useLatest";
import { traceGraph, type TraceDirection } from "./traceWalk";

export type { TraceDirection };

export interface TraceValue {
  traceSeedId: string | null;
  traceDirection: TraceDirection;
  trace: TraceResult | null;
  traceNodeIds: ReadonlySet<string>;
  traceEdgeIds: ReadonlySet<string>;
  handleTrace: (nodeId: string, direction: TraceDirection) => void;
  clearTrace: () => void;
  setTraceDirection: (direction: TraceDirection) => void;
}

const NONE: ReadonlySet<string> = new Set();

/** Answers a trace over the given edges. */
export type TraceRunner = (
  seedId: string,
  direction: TraceDirection,
  edges: readonly TesEdge[],
) => Promise<TraceResult>;

/** The native trace command, over the local active tab. */
export const nativeTrace: TraceRunner = (seedId, direction) => nativeApi.trace(seedId, direction);

/** The page's own walk over the edges on screen, for a guest workspace. */
export const pageTrace: TraceRunner = async (seedId, direction, edges) => traceGraph(seedId, edges, direction);

export function useTrace(
  nodes: readonly TesNode[],
  edges: readonly TesEdge[],
  onStart: () => void,
  runTrace: TraceRunner = nativeTrace,
): TraceValue {
  const [traceSeedId, setSeed] = useState<string | null>(null);
  const [traceDirection, setTraceDirection] = useState<TraceDirection>("downstream");
  const [trace, setTrace] = useState<TraceResult | null>(null);
  const run = useRef(0);

  // Every new seed, direction or edge list asks again; only the newest answer counts.
  useEffect(() => {
    const mine = ++run.current;
    if (traceSeedId === null) return;
    runTrace(traceSeedId, traceDirection, edges).then(
      (result) => mine === run.current && setTrace(result),
      () => mine === run.current && setTrace(null),
    );
  }, [traceSeedId, traceDirection, edges, runTrace]);

  useEffect(
    () => () => {
      run.current++; // answers after unmounting are dropped
    },
    [],
  );

  // A trace whose seed was deleted ends (adjusted while rendering, before anything shows).
  if (traceSeedId !== null && !nodes.some((n) => n.id === traceSeedId)) {
    setSeed(null);
    setTrace(null);
  }

  const onStartRef = useLatest(onStart);
  const handleTrace = useCallback(
    (nodeId: string, direction: TraceDirection) => {
      setTraceDirection(direction);
      setSeed(nodeId);
      onStartRef.current();
    },
    [onStartRef],
  );
  const clearTrace = useCallback(() => {
    setSeed(null);
    setTrace(null);
  }, []);

  const traceNodeIds = useMemo(() => (trace ? new Set(trace.nodes.map((n) => n.id)) : NONE), [trace]);
  const traceEdgeIds = useMemo(() => (trace ? new Set(trace.edgeIds) : NONE), [trace]);

  return {
    traceSeedId,
    traceDirection,
    trace,
    traceNodeIds,
    traceEdgeIds,
    handleTrace,
    clearTrace,
    setTraceDirection,
  };
}
