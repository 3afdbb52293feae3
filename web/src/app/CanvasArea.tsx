// The canvas inside the workspace: the item actions that its drops, connections,
// resizes and card toggles call, and the file and link drops with their overlay.

import { useEffect, useMemo, useRef } from "react";
import type { ActionContext } from "../actions/actionContext";
import { canvasCalls } from "../actions/canvasCalls";
import { handleAddMedia } from "../actions/mediaActions";
import { GraphCanvas } from "../canvas/GraphCanvas";
import { DropOverlay } from "../drops/DropOverlay";
import { useFileDrop } from "../drops/useFileDrop";
import { useGraphSnapshot, useWorkspaceHandles } from "../store/WorkspaceContext";
import { useLatest } from "../util/useLatest";
import type { Point } from "../util/positions";

export interface CanvasAreaProps {
  /** The workspace's item actions' context, shared with its panels and menus. */
  actions: ActionContext;
  /** Shows the workspace's toast (failed drops). */
  onToast: (msg: string, ok: boolean) => void;
  /** Copies the ids and pastes them at once; given only where editing is allowed. */
  duplicate?: (ids: readonly string[]) => void;
}

type Convert = (p: Point) => Point;

export function CanvasArea({ actions: ctx, onToast, duplicate }: CanvasAreaProps) {
  const { workspace, readOnly } = useWorkspaceHandles();
  const { nodes, regions } = useGraphSnapshot();
  const toast = useLatest(onToast);

  // The workspace finds the canvas point under the canvas's centre through this.
  const box = useRef<HTMLDivElement>(null);
  const screenToFlowRef = useRef<Convert | null>(null);
  useEffect(() => {
    workspace.setCanvasCentre(() => {
      const rect = box.current?.getBoundingClientRect();
      const convert = screenToFlowRef.current;
      if (!rect || !convert) return null;
      return convert({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
    });
    return () => workspace.setCanvasCentre(null);
  }, [workspace]);

  const dropActive = useFileDrop({
    enabled: !readOnly,
    convert: screenToFlowRef,
    root: box,
    nodes,
    regions,
    deps: {
      store: ctx.store,
      addMedia: (input) => handleAddMedia(ctx, input),
      push: ctx.history.push,
      toast: (msg, ok) => toast.current(msg, ok),
    },
  });

  const calls = useMemo(
    () => ({
      ...canvasCalls(ctx),
      onNodeDuplicate: duplicate,
      onRegionDuplicate: duplicate && ((id: string) => duplicate([id])),
    }),
    [ctx, duplicate],
  );

  return (
    <div className="canvas-slot" data-slot="canvas" ref={box}>
      <GraphCanvas calls={calls} screenToFlowRef={screenToFlowRef} />
      {dropActive && <DropOverlay />}
    </div>
  );
}
