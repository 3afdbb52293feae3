// The canvas inside the workspace: its single selection and the item actions
// that its drops, connections and resizes call.

import { useCallback, useMemo, useState } from "react";
import type { NodePosition, TesEdge, TesNode } from "../api/types";
import type { ActionContext } from "../actions/actionContext";
import { handleConnect } from "../actions/edgeActions";
import { handleNodeMove, handleNodeResize } from "../actions/nodeActions";
import { GraphCanvas } from "../canvas/GraphCanvas";
import { useSettings } from "../settings/SettingsProvider";
import type { GraphStoreValue } from "../store/useGraphStore";
import type { HistoryValue } from "../store/useHistory";

export function CanvasArea({ graph, history }: { graph: GraphStoreValue; history: HistoryValue }) {
  const { activeEdgeParamDefs } = useSettings();
  const [selectedNodeId, setSelectedNodeId] = useState<string | null>(null);
  const [selectedEdgeId, setSelectedEdgeId] = useState<string | null>(null);
  const { store, nodes, edges, regions } = graph;
  const { push } = history;

  const ctx = useMemo<ActionContext>(
    () => ({
      store,
      history: { push },
      readOnly: false,
      view: {
        showEdge: (edge: TesEdge) => {
          setSelectedNodeId(null);
          setSelectedEdgeId(edge.id);
        },
      },
    }),
    [store, push],
  );
  const pinnedNodeIds = useMemo(() => new Set(nodes.filter((n) => n.isPinned).map((n) => n.id)), [nodes]);

  const report = (what: string) => (err: unknown) => console.error(what, err);
  const onNodeMove = useCallback(
    (positions: NodePosition[], ids: string[]) => void handleNodeMove(ctx, positions, ids).catch(report("Move failed")),
    [ctx],
  );
  const onConnect = useCallback(
    (source: string, target: string, sourceHandle: string | null, targetHandle: string | null) =>
      void handleConnect(
        { ...ctx, edgeParamDefs: activeEdgeParamDefs },
        source,
        target,
        sourceHandle,
        targetHandle,
      ).catch(report("Connect failed")),
    [ctx, activeEdgeParamDefs],
  );
  const onNodeResize = useCallback(
    (id: string, x: number, y: number, width: number, height: number) => handleNodeResize(ctx, id, x, y, width, height),
    [ctx],
  );
  const onNodeSelect = useCallback((node: TesNode) => {
    setSelectedEdgeId(null);
    setSelectedNodeId(node.id);
  }, []);
  const onEdgeSelect = useCallback((edge: TesEdge) => {
    setSelectedNodeId(null);
    setSelectedEdgeId(edge.id);
  }, []);
  const onPaneClick = useCallback(() => {
    setSelectedNodeId(null);
    setSelectedEdgeId(null);
  }, []);

  return (
    <GraphCanvas
      nodes={nodes}
      edges={edges}
      regions={regions}
      selectedNodeId={selectedNodeId}
      selectedEdgeId={selectedEdgeId}
      selectedRegionId={null}
      pinnedNodeIds={pinnedNodeIds}
      onNodeSelect={onNodeSelect}
      onEdgeSelect={onEdgeSelect}
      onPaneClick={onPaneClick}
      onNodeMove={onNodeMove}
      onConnect={onConnect}
      onNodeResize={onNodeResize}
    />
  );
}
