// The canvas inside the workspace: the workspace's inputs and callbacks, the item
// actions that its drops, connections, resizes and card toggles call, and the file
// and link drops with their overlay.

import { useCallback, useEffect, useMemo, useRef } from "react";
import type { NodePosition, WaypointPoint } from "../api/types";
import type { ActionContext } from "../actions/actionContext";
import {
  handleConnect,
  handleDeleteEdge,
  handleEdgeLabelChange,
  handleEdgeReconnect,
  handleEdgeWaypointsChange,
} from "../actions/edgeActions";
import {
  handleInlineNoteChange,
  handleNodeMove,
  handleNodeResize,
  handleToggleRenderMarkdown,
  handleToggleShowThumbnail,
} from "../actions/nodeActions";
import { handleAddMedia } from "../actions/mediaActions";
import { handleRegionMove, handleRegionResize } from "../actions/regionActions";
import { handleDeleteMultiple } from "../actions/nodeEditActions";
import { handleDeleteRegion } from "../actions/regionEditActions";
import {
  handleNodeBringToFront,
  handleNodeSendToBack,
  handleRegionBringToFront,
  handleRegionSendToBack,
} from "../actions/stackActions";
import { GraphCanvas } from "../canvas/GraphCanvas";
import { DropOverlay } from "../drops/DropOverlay";
import { useFileDrop } from "../drops/useFileDrop";
import { useLatest } from "../util/useLatest";
import type { CanvasInputs } from "./workspace/slots";
import type { Point } from "../util/positions";

export interface CanvasAreaProps extends CanvasInputs {
  /** The workspace's item actions' context, shared with its panels and menus. */
  actions: ActionContext;
  /** Shows the workspace's toast (failed drops). */
  onToast?: (msg: string, ok: boolean) => void;
}

type Convert = (p: Point) => Point;

export function CanvasArea(props: CanvasAreaProps) {
  const ctx = props.actions;
  const propsRef = useLatest(props);

  // The workspace finds the canvas point under the canvas's centre through this.
  const box = useRef<HTMLDivElement>(null);
  const screenToFlowRef = useRef<Convert | null>(null);
  useEffect(() => {
    const hand = propsRef.current.onCanvasCentre;
    hand(() => {
      const rect = box.current?.getBoundingClientRect();
      const convert = screenToFlowRef.current;
      if (!rect || !convert) return null;
      return convert({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
    });
    return () => hand(null);
  }, [propsRef]);

  const dropActive = useFileDrop({
    enabled: !props.readOnly,
    convert: screenToFlowRef,
    root: box,
    nodes: props.nodes,
    regions: props.regions,
    deps: {
      store: ctx.store,
      addMedia: (input) => handleAddMedia(ctx, input),
      push: ctx.history.push,
      toast: (msg, ok) => propsRef.current.onToast?.(msg, ok),
    },
  });

  const report = (what: string) => (err: unknown) => console.error(what, err);
  const onNodeMove = useCallback(
    (positions: NodePosition[], ids: string[]) => void handleNodeMove(ctx, positions, ids).catch(report("Move failed")),
    [ctx],
  );
  const onConnect = useCallback(
    (source: string, target: string, sourceHandle: string | null, targetHandle: string | null) =>
      void handleConnect(ctx, source, target, sourceHandle, targetHandle).catch(report("Connect failed")),
    [ctx],
  );
  const onNodeResize = useCallback(
    (id: string, x: number, y: number, width: number, height: number) => handleNodeResize(ctx, id, x, y, width, height),
    [ctx],
  );
  const onNoteChange = useCallback((id: string, text: string) => handleInlineNoteChange(ctx, id, text), [ctx]);
  const onToggleRenderMarkdown = useCallback((id: string) => handleToggleRenderMarkdown(ctx, id), [ctx]);
  const onToggleShowThumbnail = useCallback((id: string) => handleToggleShowThumbnail(ctx, id), [ctx]);
  const onRegionMove = useCallback(
    (id: string, x: number, y: number) => void handleRegionMove(ctx, id, x, y).catch(report("Region move failed")),
    [ctx],
  );
  const onRegionResize = useCallback(
    (id: string, x: number, y: number, width: number, height: number) =>
      void handleRegionResize(ctx, id, x, y, width, height).catch(report("Region resize failed")),
    [ctx],
  );

  const onEdgeReconnect = useCallback(
    (id: string, source: string, target: string, sourceHandle: string | null, targetHandle: string | null) =>
      void handleEdgeReconnect(ctx, id, source, target, sourceHandle, targetHandle).catch(report("Reconnect failed")),
    [ctx],
  );
  const onEdgeDelete = useCallback(
    (id: string) => void handleDeleteEdge(ctx, id).catch(report("Delete failed")),
    [ctx],
  );
  const onEdgeWaypointsChange = useCallback(
    (id: string, list: WaypointPoint[] | null) =>
      void handleEdgeWaypointsChange(ctx, id, list).catch(report("Waypoints not stored")),
    [ctx],
  );
  const onEdgeLabelChange = useCallback(
    (id: string, label: string | null) => void handleEdgeLabelChange(ctx, id, label).catch(report("Note not stored")),
    [ctx],
  );

  // The context menus' stacking and delete entries.
  const menuActions = useMemo(() => {
    const by = (what: string, run: (c: ActionContext, id: string) => Promise<void>) => (id: string) =>
      void run(ctx, id).catch(report(what));
    return {
      onNodeBringToFront: by("Restack failed", handleNodeBringToFront),
      onNodeSendToBack: by("Restack failed", handleNodeSendToBack),
      onRegionBringToFront: by("Restack failed", handleRegionBringToFront),
      onRegionSendToBack: by("Restack failed", handleRegionSendToBack),
      onRegionDelete: by("Delete failed", handleDeleteRegion),
      onNodeDelete: (ids: string[]) => void handleDeleteMultiple(ctx, ids, []).catch(report("Delete failed")),
    };
  }, [ctx]);

  return (
    <div className="canvas-slot" data-slot="canvas" ref={box}>
      <GraphCanvas
        {...props}
        {...menuActions}
        screenToFlowRef={screenToFlowRef}
        onNodeMove={onNodeMove}
        onConnect={onConnect}
        onNodeResize={onNodeResize}
        onNoteChange={onNoteChange}
        onToggleRenderMarkdown={onToggleRenderMarkdown}
        onToggleShowThumbnail={onToggleShowThumbnail}
        onRegionMove={onRegionMove}
        onRegionResize={onRegionResize}
        onEdgeReconnect={onEdgeReconnect}
        onEdgeDelete={onEdgeDelete}
        onEdgeWaypointsChange={onEdgeWaypointsChange}
        onEdgeLabelChange={onEdgeLabelChange}
      />
      {dropActive && <DropOverlay />}
    </div>
  );
}
