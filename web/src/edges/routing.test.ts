import { describe, expect, it } from "vitest";
import { bendDragPoint, insertWaypoint, labelDropsBelowHandle, routeEdge, smoothPath, type EdgeEnds } from "./routing";

const p = (x: number, y: number) => ({ x, y });
const ends = (s: [number, number], sSide: string, t: [number, number], tSide: string): EdgeEnds => ({
  source: p(...s),
  sourceSide: sSide,
  target: p(...t),
  targetSide: tSide,
});
const rightToLeft = ends([0, 0], "right", [200, 100], "left");

describe("label points", () => {
  it.each([
    ["one waypoint: between it and the target", [p(100, 50)], p(150, 75)],
    ["two waypoints: between the two", [p(100, 50), p(160, 50)], p(130, 50)],
    ["three waypoints: between the second and third", [p(40, 0), p(80, 40), p(120, 80)], p(100, 60)],
  ])("waypoints mode, %s", (_, wps, want) => {
    expect(routeEdge("waypoints", rightToLeft, wps).label).toEqual(want);
  });

  it("orthogonal with at most one waypoint sits on the bend point", () => {
    expect(routeEdge("orthogonal", rightToLeft, [p(80, 30)]).label).toEqual(p(80, 50));
    expect(routeEdge("orthogonal", rightToLeft, []).label).toEqual(p(100, 50));
    const down = ends([0, 0], "bottom", [200, 100], "top");
    expect(routeEdge("orthogonal", down, [p(80, 30)]).label).toEqual(p(100, 30));
  });
});

/** Whether the point lies on the path read as a line through its points (square corners only). */
function onPath(path: string, at: { x: number; y: number }): boolean {
  const n = (path.match(/-?[\d.]+/g) ?? []).map(Number);
  for (let i = 2; i + 1 < n.length; i += 2) {
    const [ax, ay, bx, by] = [n[i - 2], n[i - 1], n[i], n[i + 1]];
    const inside = (v: number, a: number, b: number) => v >= Math.min(a, b) - 1e-6 && v <= Math.max(a, b) + 1e-6;
    const cross = (bx - ax) * (at.y - ay) - (by - ay) * (at.x - ax);
    if (Math.abs(cross) < 1e-6 && inside(at.x, ax, bx) && inside(at.y, ay, by)) return true;
  }
  return false;
}

describe("an orthogonal label lies on its step path", () => {
  it.each([
    ["downwards, no waypoint", ends([0, 0], "bottom", [200, 100], "top"), []],
    ["target above the source, no waypoint", ends([0, 0], "bottom", [200, -100], "top"), []],
    ["target left of a right-side source, no waypoint", ends([0, 0], "right", [-200, 80], "left"), []],
    ["side to top, no waypoint", ends([0, 0], "right", [200, 150], "top"), []],
    ["one waypoint", rightToLeft, [p(80, 30)]],
    ["two waypoints", rightToLeft, [p(40, 20), p(120, 80)]],
    [
      "three waypoints, from a bottom side",
      ends([0, 0], "bottom", [300, 200], "top"),
      [p(0, 40), p(90, 120), p(10, 160)],
    ],
  ])("%s", (_, e, wps) => {
    const route = routeEdge("orthogonal", e, wps);
    expect(onPath(route.path, route.label), `${JSON.stringify(route.label)} on ${route.path}`).toBe(true);
  });

  it("halfway along the two legs between the middle waypoints", () => {
    // From (40, 20) across to (120, 20), then down to (120, 80): 140 long, so 70 in.
    expect(routeEdge("orthogonal", rightToLeft, [p(40, 20), p(120, 80)]).label).toEqual(p(110, 20));
    expect(routeEdge("orthogonal", rightToLeft, [p(40, 20), p(60, 120)]).label).toEqual(p(60, 60));
  });
});

describe("paths", () => {
  it("bezier with three waypoints bends only towards the first", () => {
    const r = routeEdge("bezier", rightToLeft, [p(50, 80), p(300, 300), p(-100, 9)]);
    expect(r.path).toBe("M 0,0 Q 50,80 200,100");
    expect(r.label).toEqual(p(75, 65));
  });

  it("orthogonal from a right-side source with one waypoint runs S, (Wx, Sy), (Wx, Ty), T", () => {
    expect(routeEdge("orthogonal", rightToLeft, [p(80, 30)]).path).toBe("M 0,0 L 80,0 L 80,100 L 200,100");
  });

  it("orthogonal with two waypoints from a bottom side goes vertically first, then horizontally first", () => {
    const down = ends([0, 0], "bottom", [150, 120], "top");
    expect(routeEdge("orthogonal", down, [p(50, 40), p(100, 80)]).path).toBe(
      "M 0,0 L 0,40 L 50,40 L 100,40 L 100,80 L 150,80 L 150,120",
    );
  });

  it.each([
    ["one point", [p(0, 0)], ""],
    ["two points", [p(0, 0), p(10, 0)], "M 0,0 L 10,0"],
    [
      "three points",
      [p(0, 0), p(10, 10), p(20, 0)],
      "M 0,0 C 1.667,1.667 6.667,10 10,10 C 13.333,10 18.333,1.667 20,0",
    ],
  ])("smoothPath of %s", (_, points, want) => {
    expect(smoothPath(points)).toBe(want);
  });
});

describe("arrow angles", () => {
  const pi = Math.PI;
  it.each([
    ["bezier by its control point", "bezier", rightToLeft, [p(200, 0)], pi / 2],
    ["bezier without one: the target side left", "bezier", rightToLeft, [], 0],
    ["waypoints without one: the target side top", "waypoints", ends([0, 0], "bottom", [0, 90], "top"), [], pi / 2],
    ["waypoints by the last waypoint", "waypoints", rightToLeft, [p(0, 100), p(300, 100)], pi],
    [
      "orthogonal without one: the target side bottom",
      "orthogonal",
      ends([0, 0], "top", [0, -90], "bottom"),
      [],
      -pi / 2,
    ],
    ["orthogonal, one waypoint, horizontal, target right of it", "orthogonal", rightToLeft, [p(150, 0)], 0],
    ["orthogonal, one waypoint, horizontal, target left of it", "orthogonal", rightToLeft, [p(250, 0)], pi],
    [
      "orthogonal, one waypoint, vertical, target below",
      "orthogonal",
      ends([0, 0], "bottom", [0, 90], "top"),
      [p(0, 50)],
      pi / 2,
    ],
    [
      "orthogonal, one waypoint, vertical, target above",
      "orthogonal",
      ends([0, 0], "bottom", [0, 90], "top"),
      [p(0, 95)],
      -pi / 2,
    ],
    ["orthogonal, two, target 0.6 below the last", "orthogonal", rightToLeft, [p(50, 0), p(100, 99.4)], pi / 2],
    ["orthogonal, two, target 0.5 below the last: level", "orthogonal", rightToLeft, [p(50, 0), p(100, 99.5)], 0],
    [
      "orthogonal, two, target 0.5 above the last: level, to its left",
      "orthogonal",
      rightToLeft,
      [p(50, 0), p(300, 100.5)],
      pi,
    ],
    ["orthogonal, two, target 0.6 above the last", "orthogonal", rightToLeft, [p(50, 0), p(100, 100.6)], -pi / 2],
  ] as const)("%s", (_, mode, e, wps, want) => {
    expect(routeEdge(mode, e, wps).arrowAngle).toBeCloseTo(want, 9);
  });
});

describe("adding a waypoint", () => {
  const s = p(0, 0);
  const t = p(300, 0);
  it.each([
    ["on segment 0 it becomes the first", [p(200, 0)], p(50, 5), [p(50, 5), p(200, 0)]],
    ["on segment j it becomes waypoint j+1", [p(100, 0), p(200, 0)], p(150, 4), [p(100, 0), p(150, 4), p(200, 0)]],
    ["on the last segment it goes at the end", [p(100, 0)], p(250, -3), [p(100, 0), p(250, -3)]],
    ["equally near two segments, the first wins", [p(100, 0)], p(100, 20), [p(100, 20), p(100, 0)]],
    ["12 from a waypoint it is added", [p(100, 0)], p(112, 0), [p(100, 0), p(112, 0)]],
    ["11.9 from a waypoint nothing is added", [p(100, 0)], p(111.9, 0), null],
  ])("%s", (_, wps, click, want) => {
    expect(insertWaypoint(s, t, wps, click)).toEqual(want);
  });
});

describe("the orthogonal bend handle", () => {
  it("moves along one axis and keeps the midpoint's other coordinate", () => {
    expect(bendDragPoint(rightToLeft, p(70, 999))).toEqual(p(70, 50));
    expect(bendDragPoint(ends([0, 0], "bottom", [200, 100], "top"), p(70, 999))).toEqual(p(100, 999));
  });

  it.each([
    ["orthogonal", 1, true],
    ["orthogonal", 2, false],
    ["bezier", 0, true],
    ["bezier", 1, false],
    ["waypoints", 0, false],
  ] as const)("the selected label box of %s with %d waypoints drops below the handle: %s", (mode, k, want) => {
    expect(labelDropsBelowHandle(mode, true, k)).toBe(want);
    expect(labelDropsBelowHandle(mode, false, k)).toBe(false);
  });
});
