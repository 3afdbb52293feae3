// One edge drawn on the canvas: its hover band, line and arrow, the editing layers
// of the routing mode while it is selected, and its label box with the quick note.

import { EdgeLabelRenderer, useReactFlow, type EdgeProps } from "@xyflow/react";
import {
  memo,
  useMemo,
  useState,
  type KeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent,
  type ReactNode,
  type SyntheticEvent,
} from "react";
import type { WaypointPoint } from "../api/types";
import { useCanvasContext } from "../canvas/CanvasContext";
import { realId, type GraphEdgeElement } from "../canvas/canvasLogic";
import { useSettings } from "../settings/SettingsProvider";
import { useFollowingState } from "../util/useFollowingState";
import { dashPattern, edgeStroke, EMPTY_LABEL_BOX, strokeWidthPx } from "./edgeLook";
import {
  bendDragPoint,
  bendPoint,
  insertWaypoint,
  labelDropsBelowHandle,
  routeEdge,
  waypointsKey,
  exitsHorizontally,
  type EdgeEnds,
  type Point,
} from "./routing";

/** Parts that must neither start a canvas drag nor a pan. */
const STILL = "nodrag nopan";
const TRACED_FILTER = "brightness(1.5) drop-shadow(0 0 3px rgba(255,176,0,0.7))";
const HOVER_FILTER = "brightness(1.7)";
const HANDLE_SIZE = 24;

const stop = (e: SyntheticEvent) => e.stopPropagation();

interface Working {
  /** The stored list the working one was last brought to. */
  key: string;
  list: readonly Point[];
}

interface StoredList {
  key: string;
  stored: readonly WaypointPoint[] | null | undefined;
  dragging: boolean;
}

const followRecord = (w: Working, r: StoredList): Working =>
  w.key !== r.key && !r.dragging ? { key: r.key, list: r.stored ?? [] } : w;

/** The working waypoint list: follows the record unless a handle is being dragged. */
function useWorkingList(stored: readonly WaypointPoint[] | null | undefined, dragging: boolean) {
  const key = waypointsKey(stored);
  const record = useMemo(() => ({ key, stored, dragging }), [key, stored, dragging]);
  const [working, update] = useFollowingState(() => ({ key, list: stored ?? [] }), record, followRecord);
  return [working.list, (list: readonly Point[]) => update((w) => ({ ...w, list }))] as const;
}

function GraphEdgeView(props: EdgeProps<GraphEdgeElement>) {
  const { id, sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition, selected, data } = props;
  const ctx = useCanvasContext();
  const { edgeRoutingMode: mode, getEdgeColor, getEdgeWidth, getEdgeStyle, getEdgeArrow, getEdgeLabel } = useSettings();
  const flow = useReactFlow();
  const edgeId = realId(id);
  const [drag, setDrag] = useState<number | null>(null);
  // A press that moved a handle is no click: its release must not complete a double-click.
  const [dragMoved, setDragMoved] = useState(false);
  const [hovered, setHovered] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [working, setWorking] = useWorkingList(data?.waypoints, drag !== null);
  if (!data) return null;

  const offset = ctx.regionDragOffset;
  const shifted =
    offset && offset.memberIds.has(data.sourceId) && offset.memberIds.has(data.targetId)
      ? working.map((w) => ({ x: w.x + offset.dx, y: w.y + offset.dy }))
      : working;
  const ends: EdgeEnds = {
    source: { x: sourceX, y: sourceY },
    sourceSide: sourcePosition,
    target: { x: targetX, y: targetY },
    targetSide: targetPosition,
  };
  const route = routeEdge(mode, ends, shifted);
  const captured = ctx.capturedEdgeIds.has(edgeId);
  const isSelected = !!selected;
  const stroke = edgeStroke(getEdgeColor(data), strokeWidthPx(getEdgeWidth(data)), isSelected, data.remoteSelColor);
  const tracing = ctx.traceEdgeIds.size > 0 || ctx.traceNodeIds.size > 0;
  const traced = ctx.traceEdgeIds.has(edgeId);
  const lineStyle = {
    filter: traced ? TRACED_FILTER : hovered && !isSelected ? HOVER_FILTER : undefined,
    opacity: tracing && !traced ? 0.1 : undefined,
  };
  const paramLabel = getEdgeLabel(data);
  const quickNote = data.label ?? null;

  const pointer = (e: { clientX: number; clientY: number }) =>
    flow.screenToFlowPosition({ x: e.clientX, y: e.clientY });
  const store = (list: readonly Point[] | null) =>
    data.onWaypointsChange(edgeId, list && list.length > 0 ? [...list] : null);
  const hover = (on: boolean) => {
    setHovered(on);
    data.onHoverChange(edgeId, on);
  };

  // A handle drag: the pointer is captured and neither the canvas nor the edge's click sees it.
  const startDrag = (index: number) => (e: PointerEvent) => {
    e.stopPropagation();
    e.preventDefault();
    e.currentTarget.setPointerCapture(e.pointerId);
    setDrag(index);
  };
  const moveDrag = (place: (p: Point) => Point[]) => (e: PointerEvent) => {
    if (drag === null) return;
    e.stopPropagation();
    setWorking(place(pointer(e)));
  };
  const endDrag = (e: PointerEvent) => {
    if (drag === null) return;
    e.stopPropagation();
    e.currentTarget.releasePointerCapture(e.pointerId);
    setDrag(null);
    const moved = waypointsKey(working) !== waypointsKey(data.waypoints);
    setDragMoved(moved);
    if (moved) store(working);
  };
  const addAt = (e: ReactMouseEvent) => {
    const next = insertWaypoint(ends.source, ends.target, working, pointer(e));
    if (next) store(next);
  };

  const editable = isSelected && !captured;
  // Waypoint and curve handles: an open hand, closed while that handle is being dragged.
  const grab = (index: number) => (drag === index ? "grabbing" : "grab");
  const layers: ReactNode[] = [];
  if (isSelected) {
    const band = editable && mode !== "bezier" && (
      <path
        key="band"
        d={route.path}
        className={`edge-add-band ${STILL}`}
        fill="none"
        stroke="transparent"
        strokeWidth={16}
        style={{ cursor: "crosshair", pointerEvents: "stroke" }}
        onClick={addAt}
      />
    );
    if (band) layers.push(band);
    if (mode === "bezier") {
      const q = working[0] ? shifted[0] : route.label;
      if (working[0]) {
        for (const [i, end] of [ends.source, ends.target].entries())
          layers.push(
            <line
              key={`guide${i}`}
              x1={end.x}
              y1={end.y}
              x2={q.x}
              y2={q.y}
              stroke={stroke.color}
              strokeWidth={0.6}
              strokeDasharray="4 3"
              opacity={0.4}
            />,
          );
      }
      if (editable)
        layers.push(
          <DragHandle
            key="drag"
            at={q}
            cursor={grab(0)}
            onPointerDown={startDrag(0)}
            onPointerMove={moveDrag((p) => [p])}
            onPointerUp={endDrag}
          />,
        );
      layers.push(<circle key="marker" className="edge-handle edge-handle-bezier" cx={q.x} cy={q.y} r={5} />);
    } else if (mode === "orthogonal" && working.length <= 1) {
      const b = bendPoint(ends, shifted[0]);
      const horizontal = exitsHorizontally(ends.sourceSide);
      if (editable)
        layers.push(
          <DragHandle
            key="drag"
            at={b}
            cursor={horizontal ? "ew-resize" : "ns-resize"}
            onPointerDown={startDrag(0)}
            onPointerMove={moveDrag((p) => [bendDragPoint(ends, p)])}
            onPointerUp={endDrag}
            onDoubleClick={() => !dragMoved && store(null)}
          />,
        );
      layers.push(<SquareMarker key="marker" at={b} />);
    } else {
      shifted.forEach((w, i) => {
        if (editable)
          layers.push(
            <DragHandle
              key={`drag${i}`}
              at={w}
              cursor={grab(i)}
              onPointerDown={startDrag(i)}
              onPointerMove={moveDrag((p) => working.map((v, j) => (j === i ? p : v)))}
              onPointerUp={endDrag}
              onDoubleClick={() => !dragMoved && store(working.filter((_, j) => j !== i))}
            />,
          );
        layers.push(
          mode === "orthogonal" ? (
            <SquareMarker key={`marker${i}`} at={w} />
          ) : (
            <circle key={`marker${i}`} className="edge-handle" cx={w.x} cy={w.y} r={5} />
          ),
        );
      });
    }
  }

  const endNote = (commit: boolean) => {
    if (note === null) return;
    setNote(null);
    if (!commit) return;
    const text = note.trim();
    data.onEdgeLabelChange(edgeId, text === "" ? null : text);
  };
  const noteKeys = (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === "Enter") endNote(true);
    else if (e.key === "Escape") endNote(false);
  };
  const dropped = labelDropsBelowHandle(mode, isSelected, working.length);
  // A label box that holds nothing and takes no pointer input is drawn in the edge's own
  // drawing: one page element less per edge for the page to lay out and paint.
  const emptyBox = !isSelected && note === null && !paramLabel && !quickNote && !captured;

  return (
    <>
      <g onMouseEnter={() => hover(true)} onMouseLeave={() => hover(false)}>
        {/* Hidden (its style), so the page never paints it: a transparent stroke this wide still costs a paint. */}
        <path d={route.path} fill="none" stroke="transparent" strokeWidth={20} className="edge-hover-band" />
        <g style={lineStyle}>
          <path
            d={route.path}
            fill="none"
            stroke={stroke.color}
            strokeWidth={stroke.width}
            strokeDasharray={dashPattern(getEdgeStyle(data))}
            className="edge-line"
          />
          {getEdgeArrow(data) && (
            <polygon
              points="0,0 -8,-4 -8,4"
              fill={stroke.color}
              transform={`translate(${targetX},${targetY}) rotate(${(route.arrowAngle * 180) / Math.PI})`}
            />
          )}
        </g>
        {layers}
        {emptyBox && (
          <rect
            className="edge-label-box"
            x={route.label.x - EMPTY_LABEL_BOX.width / 2 + 0.5}
            y={route.label.y - EMPTY_LABEL_BOX.height / 2 + 0.5}
            width={EMPTY_LABEL_BOX.width - 1}
            height={EMPTY_LABEL_BOX.height - 1}
          />
        )}
      </g>
      {!emptyBox && (
        <EdgeLabelRenderer>
          <div
            className={`edge-label ${STILL}`}
            data-edge-id={edgeId}
            style={{
              transform: `translate(-50%, -50%) translate(${route.label.x}px, ${route.label.y + (dropped ? 20 : 0)}px)`,
              pointerEvents: isSelected || quickNote ? "all" : "none",
              cursor: isSelected ? "text" : undefined,
            }}
            onDoubleClick={(e) => {
              e.stopPropagation();
              if (isSelected && !ctx.readOnly && note === null) setNote(quickNote ?? "");
            }}
          >
            {note !== null ? (
              <input
                className={`edge-label-input ${STILL}`}
                autoFocus
                value={note}
                onChange={(e) => setNote(e.target.value)}
                onKeyDown={noteKeys}
                onKeyUp={stop}
                onMouseDown={stop}
                onClick={stop}
                onBlur={() => endNote(true)}
              />
            ) : (
              <>
                {paramLabel && <span className="edge-label__param">{paramLabel}</span>}
                {quickNote && <span className="edge-quick-note">{quickNote}</span>}
                {captured && (
                  <span className="edge-captured-badge" title="Both endpoints captured by a locked region">
                    🔒
                  </span>
                )}
              </>
            )}
          </div>
        </EdgeLabelRenderer>
      )}
    </>
  );
}

/** The orthogonal mode's 10 × 10 marker. */
function SquareMarker({ at }: { at: Point }) {
  return <rect className="edge-handle edge-handle-ortho" x={at.x - 5} y={at.y - 5} width={10} height={10} rx={2} />;
}

interface DragHandleProps {
  at: Point;
  cursor: string;
  onPointerDown: (e: PointerEvent) => void;
  onPointerMove: (e: PointerEvent) => void;
  onPointerUp: (e: PointerEvent) => void;
  onDoubleClick?: () => void;
}

/** The invisible square a waypoint or bend marker is dragged by, drawn just before its marker. */
function DragHandle({ at, cursor, onPointerDown, onPointerMove, onPointerUp, onDoubleClick }: DragHandleProps) {
  return (
    <rect
      className={`edge-drag-handle ${STILL}`}
      x={at.x - HANDLE_SIZE / 2}
      y={at.y - HANDLE_SIZE / 2}
      width={HANDLE_SIZE}
      height={HANDLE_SIZE}
      fill="transparent"
      style={{ cursor, pointerEvents: "all" }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onClick={stop}
      onDoubleClick={(e) => {
        e.stopPropagation();
        onDoubleClick?.();
      }}
    />
  );
}

/** Redrawn when its element, its selection or the context values it reads change. */
export const GraphEdge = memo(GraphEdgeView);
