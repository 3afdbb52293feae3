// The item edits the canvas asks for, each one the workspace's item action over
// its action context; a failed one is reported on the console.

import type { CanvasCalls } from "../canvas/useCanvasInputs";
import type { ActionContext } from "./actionContext";
import {
  handleConnect,
  handleDeleteEdge,
  handleEdgeLabelChange,
  handleEdgeReconnect,
  handleEdgeWaypointsChange,
} from "./edgeActions";
import {
  handleInlineNoteChange,
  handleNodeMove,
  handleNodeResize,
  handleToggleRenderMarkdown,
  handleToggleShowThumbnail,
} from "./nodeActions";
import { handleDeleteMultiple } from "./nodeEditActions";
import { handleRegionFlag, handleRegionMove, handleRegionResize } from "./regionActions";
import { handleDeleteRegion } from "./regionEditActions";
import {
  handleNodeBringToFront,
  handleNodeSendToBack,
  handleRegionBringToFront,
  handleRegionSendToBack,
} from "./stackActions";

const report = (what: string) => (err: unknown) => console.error(what, err);

export function canvasCalls(ctx: ActionContext): CanvasCalls {
  const by = (what: string, run: (c: ActionContext, id: string) => Promise<void>) => (id: string) =>
    void run(ctx, id).catch(report(what));
  return {
    onNodeMove: (positions, ids) => void handleNodeMove(ctx, positions, ids).catch(report("Move failed")),
    onConnect: (source, target, sourceHandle, targetHandle) =>
      void handleConnect(ctx, source, target, sourceHandle, targetHandle).catch(report("Connect failed")),
    onNodeResize: (id, x, y, width, height) => handleNodeResize(ctx, id, x, y, width, height),
    onNoteChange: (id, text) => handleInlineNoteChange(ctx, id, text),
    onToggleRenderMarkdown: (id) => handleToggleRenderMarkdown(ctx, id),
    onToggleShowThumbnail: (id) => handleToggleShowThumbnail(ctx, id),
    onRegionMove: (id, x, y) => void handleRegionMove(ctx, id, x, y).catch(report("Region move failed")),
    onRegionResize: (id, x, y, width, height) =>
      void handleRegionResize(ctx, id, x, y, width, height).catch(report("Region resize failed")),
    onRegionLock: (id, value) => handleRegionFlag(ctx, "locked", id, value),
    onRegionMinimize: (id, value) => handleRegionFlag(ctx, "minimized", id, value),
    onEdgeReconnect: (id, source, target, sourceHandle, targetHandle) =>
      void handleEdgeReconnect(ctx, id, source, target, sourceHandle, targetHandle).catch(report("Reconnect failed")),
    onEdgeDelete: by("Delete failed", handleDeleteEdge),
    onEdgeWaypointsChange: (id, list) =>
      void handleEdgeWaypointsChange(ctx, id, list).catch(report("Waypoints not stored")),
    onEdgeLabelChange: (id, label) => void handleEdgeLabelChange(ctx, id, label).catch(report("Note not stored")),
    // The context menus' stacking and delete entries.
    onNodeBringToFront: by("Restack failed", handleNodeBringToFront),
    onNodeSendToBack: by("Restack failed", handleNodeSendToBack),
    onRegionBringToFront: by("Restack failed", handleRegionBringToFront),
    onRegionSendToBack: by("Restack failed", handleRegionSendToBack),
    onRegionDelete: by("Delete failed", handleDeleteRegion),
    onNodeDelete: (ids) => void handleDeleteMultiple(ctx, ids, []).catch(report("Delete failed")),
  };
}
