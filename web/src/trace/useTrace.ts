// The impact trace of the workspace: its seed and direction, the newest answer
// of the native trace, and the sets the canvas marks. It follows edits of the
// edges and ends when its seed goes.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TesEdge, TesNode, TraceResult } from "../api/types";
import { useLatest } from "../app/useLatest";

export type TraceDirection = "downstream" | "upstream";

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

export function useTrace(nodes: readonly TesNode[], edges: readonly TesEdge[], onStart: () => void): TraceValue {
  const [traceSeedId, setSeed] = useState<string | null>(null);
  const [traceDirection, setTraceDirection] = useState<TraceDirection>("downstream");
  const [trace, setTrace] = useState<TraceResult | null>(null);
  const run = useRef(0);

  // Every new seed, direction or edge list asks again; only the newest answer counts.
  useEffect(() => {
    const mine = ++run.current;
    if (traceSeedId === null) return;
    nativeApi.trace(traceSeedId, traceDirection).then(
      (result) => mine === run.current && setTrace(result),
      () => mine === run.current && setTrace(null),
    );
  }, [traceSeedId, traceDirection, edges]);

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
