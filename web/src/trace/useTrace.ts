// The impact trace of the workspace: its seed, direction and newest answer live in
// the workspace store (the canvas marks what it holds); this hook asks the trace
// (the native command, or the page's own walk for a guest) for every new seed,
// direction or edge list, and ends the trace when its seed goes.

import { useEffect, useLayoutEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { nativeApi } from "../api/nativeApi";
import type { TesEdge, TesNode, TraceResult } from "../api/types";
import type { WorkspaceStore } from "../store/workspaceStore";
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
  workspace: WorkspaceStore,
  nodes: readonly TesNode[],
  edges: readonly TesEdge[],
  runTrace: TraceRunner = nativeTrace,
): TraceValue {
  const state = useSyncExternalStore(workspace.subscribe, () => workspace.getState().trace);
  const { seedId, direction } = state;
  const run = useRef(0);

  // Every new seed, direction or edge list asks again; only the newest answer counts.
  useEffect(() => {
    const mine = ++run.current;
    if (seedId === null) return;
    runTrace(seedId, direction, edges).then(
      (result) => mine === run.current && workspace.traceAnswered(result),
      () => mine === run.current && workspace.traceAnswered(null),
    );
  }, [workspace, seedId, direction, edges, runTrace]);

  useEffect(
    () => () => {
      run.current++; // answers after unmounting are dropped
    },
    [],
  );

  // A trace whose seed was deleted ends before anything shows.
  useLayoutEffect(() => {
    if (seedId !== null && !nodes.some((n) => n.id === seedId)) workspace.clearTrace();
  }, [workspace, seedId, nodes]);

  return useMemo(
    () => ({
      traceSeedId: seedId,
      traceDirection: direction,
      trace: state.result,
      traceNodeIds: state.nodeIds,
      traceEdgeIds: state.edgeIds,
      handleTrace: workspace.startTrace,
      clearTrace: workspace.clearTrace,
      setTraceDirection: workspace.setTraceDirection,
    }),
    [workspace, state, seedId, direction],
  );
}
