// How an edge runs between its two handle points in each routing mode: the path,
// the label point, the arrow angle, the bend point the orthogonal handle sits on,
// and where a clicked waypoint goes in the list.

import { getBezierPath, getSmoothStepPath, Position } from "@xyflow/react";
import type { WaypointPoint } from "../api/types";

export type RoutingMode = "bezier" | "waypoints" | "orthogonal";
export type Point = WaypointPoint;

/** A waypoint closer than this to an existing one is not added. */
export const MIN_WAYPOINT_GAP = 12;

/** The direction an edge heads in when it enters a handle on this side. */
export function sideAngle(side: string | null | undefined): number {
  switch (side) {
    case "right":
      return Math.PI;
    case "top":
      return Math.PI / 2;
    case "bottom":
      return -Math.PI / 2;
    default:
      return 0;
  }
}

export function exitsHorizontally(sourceSide: string | null | undefined): boolean {
  return sourceSide === "left" || sourceSide === "right";
}

const num = (v: number) => String(Math.round(v * 1000) / 1000);
const pt = (p: Point) => `${num(p.x)},${num(p.y)}`;

/** A Catmull-Rom spline through all the points, as cubic Bézier segments. */
export function smoothPath(points: readonly Point[]): string {
  if (points.length < 2) return "";
  if (points.length === 2) return `M ${pt(points[0])} L ${pt(points[1])}`;
  let d = `M ${pt(points[0])}`;
  for (let i = 0; i < points.length - 1; i++) {
    const a = points[i - 1] ?? points[i];
    const b = points[i];
    const c = points[i + 1];
    const e = points[i + 2] ?? c;
    const c1 = { x: b.x + (c.x - a.x) / 6, y: b.y + (c.y - a.y) / 6 };
    const c2 = { x: c.x - (e.x - b.x) / 6, y: c.y - (e.y - b.y) / 6 };
    d += ` C ${pt(c1)} ${pt(c2)} ${pt(c)}`;
  }
  return d;
}

function polyline(points: readonly Point[]): string {
  return points.map((p, i) => `${i === 0 ? "M" : "L"} ${pt(p)}`).join(" ");
}

const mid = (a: Point, b: Point): Point => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

/** The label point on the straight segment from L(q) to L(q+1), q = ⌊(k+1)/2⌋, over (S, W1..Wk, T). */
function middleSegmentPoint(list: readonly Point[]): Point {
  const k = list.length - 2;
  const q = Math.floor((k + 1) / 2);
  return mid(list[q], list[q + 1]);
}

export interface EdgeEnds {
  source: Point;
  sourceSide: string | null | undefined;
  target: Point;
  targetSide: string | null | undefined;
}

export interface Route {
  path: string;
  label: Point;
  arrowAngle: number;
}

const position = (side: string | null | undefined, fallback: Position): Position =>
  side === "top" || side === "right" || side === "bottom" || side === "left" ? (side as Position) : fallback;

/** The canvas's own handle-to-handle curve with its label point. */
function defaultCurve(ends: EdgeEnds): Route {
  const [path, x, y] = getBezierPath({
    sourceX: ends.source.x,
    sourceY: ends.source.y,
    sourcePosition: position(ends.sourceSide, Position.Bottom),
    targetX: ends.target.x,
    targetY: ends.target.y,
    targetPosition: position(ends.targetSide, Position.Top),
  });
  return { path, label: { x, y }, arrowAngle: sideAngle(ends.targetSide) };
}

function bezierRoute(ends: EdgeEnds, waypoints: readonly Point[]): Route {
  const q = waypoints[0];
  if (!q) return defaultCurve(ends);
  const { source: s, target: t } = ends;
  return {
    path: `M ${pt(s)} Q ${pt(q)} ${pt(t)}`,
    label: { x: 0.25 * s.x + 0.5 * q.x + 0.25 * t.x, y: 0.25 * s.y + 0.5 * q.y + 0.25 * t.y },
    arrowAngle: Math.atan2(t.y - q.y, t.x - q.x),
  };
}

function waypointsRoute(ends: EdgeEnds, waypoints: readonly Point[]): Route {
  if (waypoints.length === 0) return defaultCurve(ends);
  const { source: s, target: t } = ends;
  const list = [s, ...waypoints, t];
  const last = waypoints[waypoints.length - 1];
  return {
    path: smoothPath(list),
    label: middleSegmentPoint(list),
    arrowAngle: Math.atan2(t.y - last.y, t.x - last.x),
  };
}

/** Where the orthogonal bend handle sits while there is at most one waypoint. */
export function bendPoint(ends: EdgeEnds, waypoint: Point | undefined): Point {
  const m = mid(ends.source, ends.target);
  if (exitsHorizontally(ends.sourceSide)) return { x: waypoint?.x ?? m.x, y: m.y };
  return { x: m.x, y: waypoint?.y ?? m.y };
}

/** The single waypoint a bend-handle drag to the pointer gives: it moves along one axis only. */
export function bendDragPoint(ends: EdgeEnds, pointer: Point): Point {
  const m = mid(ends.source, ends.target);
  return exitsHorizontally(ends.sourceSide) ? { x: pointer.x, y: m.y } : { x: m.x, y: pointer.y };
}

function orthogonalRoute(ends: EdgeEnds, waypoints: readonly Point[]): Route {
  const { source: s, target: t } = ends;
  const horizontal = exitsHorizontally(ends.sourceSide);
  if (waypoints.length === 0) {
    const [path, labelX, labelY] = getSmoothStepPath({
      sourceX: s.x,
      sourceY: s.y,
      sourcePosition: position(ends.sourceSide, Position.Bottom),
      targetX: t.x,
      targetY: t.y,
      targetPosition: position(ends.targetSide, Position.Top),
      borderRadius: 0,
    });
    // The step path's own label point lies on it; the middle of the ends need not.
    return { path, label: { x: labelX, y: labelY }, arrowAngle: sideAngle(ends.targetSide) };
  }
  if (waypoints.length === 1) {
    const w = waypoints[0];
    const corners = horizontal
      ? [s, { x: w.x, y: s.y }, { x: w.x, y: t.y }, t]
      : [s, { x: s.x, y: w.y }, { x: t.x, y: w.y }, t];
    const arrowAngle = horizontal ? (t.x >= w.x ? 0 : Math.PI) : t.y >= w.y ? Math.PI / 2 : -Math.PI / 2;
    return { path: polyline(corners), label: bendPoint(ends, w), arrowAngle };
  }
  const list = [s, ...waypoints, t];
  const corners: Point[] = [s];
  for (let i = 1; i < list.length; i++) {
    const prev = list[i - 1];
    const next = list[i];
    const verticalFirst = i === 1 && !horizontal;
    corners.push(verticalFirst ? { x: prev.x, y: next.y } : { x: next.x, y: prev.y }, next);
  }
  const z = waypoints[waypoints.length - 1];
  let arrowAngle: number;
  if (t.y > z.y + 0.5) arrowAngle = Math.PI / 2;
  else if (t.y < z.y - 0.5) arrowAngle = -Math.PI / 2;
  else arrowAngle = t.x >= z.x ? 0 : Math.PI;
  return { path: polyline(corners), label: middleOfStep(list), arrowAngle };
}

/** Halfway along the two legs from L(q) to L(q+1), q = ⌊(k+1)/2⌋: the step there runs across first. */
function middleOfStep(list: readonly Point[]): Point {
  const q = Math.floor((list.length - 1) / 2);
  const [a, b] = [list[q], list[q + 1]];
  const across = Math.abs(b.x - a.x);
  const half = (across + Math.abs(b.y - a.y)) / 2;
  if (half <= across) return { x: a.x + Math.sign(b.x - a.x) * half, y: a.y };
  return { x: b.x, y: a.y + Math.sign(b.y - a.y) * (half - across) };
}

export function routeEdge(mode: RoutingMode, ends: EdgeEnds, waypoints: readonly Point[]): Route {
  switch (mode) {
    case "bezier":
      return bezierRoute(ends, waypoints);
    case "orthogonal":
      return orthogonalRoute(ends, waypoints);
    default:
      return waypointsRoute(ends, waypoints);
  }
}

function distanceToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t = length2 === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/**
 * The waypoint list with a clicked point inserted at the nearest segment of
 * (S, W1..Wk, T), the first of equally near ones; null when it lies closer than
 * the minimum gap to an existing waypoint.
 */
export function insertWaypoint(source: Point, target: Point, waypoints: readonly Point[], p: Point): Point[] | null {
  if (waypoints.some((w) => Math.hypot(w.x - p.x, w.y - p.y) < MIN_WAYPOINT_GAP)) return null;
  const list = [source, ...waypoints, target];
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i < list.length - 1; i++) {
    const d = distanceToSegment(p, list[i], list[i + 1]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  const next = [...waypoints];
  next.splice(best, 0, { x: p.x, y: p.y });
  return next;
}

/** The text that tells whether a stored waypoint list changed: "x,y" joined by ";". */
export function waypointsKey(waypoints: readonly Point[] | null | undefined): string {
  return (waypoints ?? []).map((w) => `${w.x},${w.y}`).join(";");
}

/** The label box moves down off the drag handle it would cover. */
export function labelDropsBelowHandle(mode: RoutingMode, selected: boolean, waypointCount: number): boolean {
  if (!selected) return false;
  return (mode === "orthogonal" && waypointCount <= 1) || (mode === "bezier" && waypointCount === 0);
}
