// Where new items appear: the centre of the view, or the middle of the nodes
// while the canvas cannot convert screen points yet.

export interface Point {
  x: number;
  y: number;
}

/** Half the default node box: a node placed at a point minus this is centred on it. */
export const HALF_NODE = { x: 100, y: 40 } as const;
/** How far up and left of the nodes' middle a new region starts. */
export const REGION_OFFSET = { x: 160, y: 110 } as const;

/** The average position of the nodes; the origin without nodes. */
export function meanPosition(nodes: readonly Point[]): Point {
  if (nodes.length === 0) return { x: 0, y: 0 };
  let x = 0;
  let y = 0;
  for (const n of nodes) {
    x += n.x;
    y += n.y;
  }
  return { x: x / nodes.length, y: y / nodes.length };
}

/**
 * Where a new node goes: the canvas point under the view's centre, moved so the node is
 * centred on it; without that point, the plain middle of the nodes.
 */
export function viewCentre(nodes: readonly Point[], canvasCentre: Point | null): Point {
  if (canvasCentre) return { x: canvasCentre.x - HALF_NODE.x, y: canvasCentre.y - HALF_NODE.y };
  return meanPosition(nodes);
}

/** Where "Add Region" opens its panel: up and left of the nodes' middle. */
export function regionCreatePosition(nodes: readonly Point[]): Point {
  const mean = meanPosition(nodes);
  return { x: mean.x - REGION_OFFSET.x, y: mean.y - REGION_OFFSET.y };
}

/** Where a choice of the create picker goes: its canvas point, centred when it was opened over a region. */
export function pickerPosition(canvasPos: Point, regionId: string | null): Point {
  if (regionId === null) return canvasPos;
  return { x: canvasPos.x - HALF_NODE.x, y: canvasPos.y - HALF_NODE.y };
}
