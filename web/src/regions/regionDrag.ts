// Dragging regions: what a locked region carries, where the carried items are
// drawn while it moves, and what a drop stores, moves back and re-files.

import type { NodePosition, TesEdge, TesNode, TesRegion, WaypointPoint } from "../api/types";
import type { Point } from "./containment";
import { regionDescendants, regionNesting } from "./geometry";
import { dropIntoMembers, type FlagState, type RegionWork } from "./regionWork";

export const REGION_TYPE = "region";

/** Locked region id to what it carries, taken on its first drag move. */
export type CarriedSets = ReadonlyMap<string, ReadonlySet<string>>;

export interface RegionDragOffset {
  dx: number;
  dy: number;
  memberIds: ReadonlySet<string>;
}

/** The carried set of a locked region: its descendants in the nesting (not its member set). */
export function carriedSet(
  regionId: string,
  nodes: readonly TesNode[],
  regions: readonly TesRegion[],
): ReadonlySet<string> {
  return regionDescendants(regionId, regionNesting(nodes, regions), new Set(regions.map((r) => r.id)));
}

export interface DraggedItem {
  id: string;
  type?: string;
  position: Point;
}

export interface Stored {
  nodes: ReadonlyMap<string, TesNode>;
  regions: ReadonlyMap<string, TesRegion>;
}

function storedPoint(stored: Stored, id: string): Point | null {
  return stored.nodes.get(id) ?? stored.regions.get(id) ?? null;
}

/** The offset of each dragged carrying region from its stored position. */
function carrierOffsets(dragged: readonly DraggedItem[], carried: CarriedSets, stored: Stored): Map<string, Point> {
  const out = new Map<string, Point>();
  for (const item of dragged) {
    const region = stored.regions.get(item.id);
    if (!region || !carried.get(item.id)?.size) continue;
    out.set(item.id, { x: item.position.x - region.x, y: item.position.y - region.y });
  }
  return out;
}

/** Where the carried items are drawn during the drag, and the offset edges shift their waypoints by. */
export function carriedPlaces(
  dragged: readonly DraggedItem[],
  carried: CarriedSets,
  stored: Stored,
): { places: Map<string, Point>; offset: RegionDragOffset | null } {
  const places = new Map<string, Point>();
  const memberIds = new Set<string>();
  let first: Point | null = null;
  for (const [regionId, d] of carrierOffsets(dragged, carried, stored)) {
    first ??= d;
    for (const id of carried.get(regionId) ?? []) {
      const at = storedPoint(stored, id);
      if (!at || places.has(id)) continue;
      places.set(id, { x: at.x + d.x, y: at.y + d.y });
      memberIds.add(id);
    }
  }
  return { places, offset: first ? { dx: first.x, dy: first.y, memberIds } : null };
}

export interface DropPlan {
  work: RegionWork;
  /** Every position the node-move action stores: dropped cards and carried ones. */
  positions: NodePosition[];
  /** The dragged cards among the positions (to be raised). */
  draggedCardIds: string[];
  regionMoves: { id: string; x: number; y: number }[];
  /** Dragged items that go back to their stored place; the nodes among them flash. */
  goBack: Map<string, Point>;
  snapBackIds: string[];
  /** Edges carried whole, with their waypoints shifted. */
  waypointMoves: { id: string; waypoints: WaypointPoint[] }[];
}

export interface DropInput {
  dragged: readonly DraggedItem[];
  carried: CarriedSets;
  stored: Stored;
  edges: readonly TesEdge[];
  state: FlagState;
  work: RegionWork;
}

/**
 * A drop: carried items move by their region's offset, the other items of a drag
 * that holds a locked region go back, and every item that stays where it was
 * dropped is re-filed in the locked regions' member sets.
 */
export function planDrop({ dragged, carried, stored, edges, state, work }: DropInput): DropPlan {
  const plan: DropPlan = {
    work,
    positions: [],
    draggedCardIds: [],
    regionMoves: [],
    goBack: new Map(),
    snapBackIds: [],
    waypointMoves: [],
  };
  const placed = new Set<string>();
  const carriedAll = new Set<string>();
  for (const [regionId, d] of carrierOffsets(dragged, carried, stored)) {
    const ids = carried.get(regionId) ?? new Set<string>();
    for (const id of ids) {
      if (placed.has(id)) continue;
      const at = storedPoint(stored, id);
      if (!at) continue;
      placed.add(id);
      carriedAll.add(id);
      const x = at.x + d.x;
      const y = at.y + d.y;
      if (stored.nodes.has(id)) plan.positions.push({ id, x, y });
      else plan.regionMoves.push({ id, x, y });
    }
    for (const e of edges) {
      if (!e.waypoints?.length || !ids.has(e.sourceId) || !ids.has(e.targetId)) continue;
      if (plan.waypointMoves.some((m) => m.id === e.id)) continue;
      plan.waypointMoves.push({ id: e.id, waypoints: e.waypoints.map((w) => ({ x: w.x + d.x, y: w.y + d.y })) });
    }
  }

  const lockedDragged = dragged.some((item) => stored.regions.has(item.id) && state.locked.has(item.id));
  for (const item of dragged) {
    const region = stored.regions.get(item.id);
    const node = stored.nodes.get(item.id);
    if (!region && !node) continue;
    const isLocked = !!region && state.locked.has(item.id);
    const carriedHere = carriedAll.has(item.id);
    if (lockedDragged && !isLocked && !carriedHere) {
      const at = (region ?? node) as Point;
      plan.goBack.set(item.id, { x: at.x, y: at.y });
      if (node) plan.snapBackIds.push(item.id);
      continue;
    }
    plan.work = dropIntoMembers(plan.work, state, (region ?? node) as TesNode | TesRegion, item.position);
    if (carriedHere) continue;
    if (region) plan.regionMoves.push({ id: item.id, x: item.position.x, y: item.position.y });
    else plan.positions.push({ id: item.id, x: item.position.x, y: item.position.y });
  }
  const positionIds = new Set(plan.positions.map((p) => p.id));
  plan.draggedCardIds = dragged.filter((d) => stored.nodes.has(d.id) && positionIds.has(d.id)).map((d) => d.id);
  return plan;
}
