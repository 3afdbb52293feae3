// The canvas's working state of regions as one hook: member and hidden sets that
// follow the workspace's locked and minimised ids, the captured marks, the
// actions of the region buttons and resize frame, and carrying during a drag.

import type { Node } from "@xyflow/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { NodePosition, TesEdge, TesNode, TesRegion, WaypointPoint } from "../api/types";
import { useFollowingState } from "../util/useFollowingState";
import { useLatest } from "../util/useLatest";
import { regionNesting } from "./geometry";
import {
  carriedPlaces,
  carriedSet,
  planDrop,
  REGION_TYPE,
  type DraggedItem,
  type RegionDragOffset,
  type Stored,
} from "./regionDrag";
import type { RegionActions } from "./regionElements";
import {
  capturedEdgeIds,
  capturedIds,
  followWork,
  lockRegion,
  minimizeRegion,
  NO_FOLLOWED,
  takeMembers,
  type FlagState,
  type RegionWork,
} from "./regionWork";

/** How long a card that went back at a drop flashes. */
export const SNAP_BACK_MS = 400;
const NONE: ReadonlySet<string> = new Set();

export interface RegionCanvasInputs {
  nodes: readonly TesNode[];
  edges: readonly TesEdge[];
  regions: readonly TesRegion[];
  lockedRegionIds: ReadonlySet<string>;
  minimizedRegionIds: ReadonlySet<string>;
  onRegionLock?: (id: string, locked: boolean) => void;
  onRegionMinimize?: (id: string, minimized: boolean) => void;
  onRegionMove?: (id: string, x: number, y: number) => void;
  onRegionResize?: (id: string, x: number, y: number, width: number, height: number) => void;
  onEdgeWaypointsChange?: (id: string, waypoints: WaypointPoint[] | null) => void;
}

export interface RegionDrop {
  positions: NodePosition[];
  draggedCardIds: string[];
  /** Where the canvas's elements go now: carried items to their new place, items going back to their old one. */
  places: Map<string, { x: number; y: number }>;
}

function flagState(i: RegionCanvasInputs): FlagState {
  return { nodes: i.nodes, regions: i.regions, locked: i.lockedRegionIds, minimized: i.minimizedRegionIds };
}

function calls(latest: { readonly current: RegionCanvasInputs }) {
  return {
    onRegionLock: (id: string, v: boolean) => latest.current.onRegionLock?.(id, v),
    onRegionMinimize: (id: string, v: boolean) => latest.current.onRegionMinimize?.(id, v),
  };
}

function storedOf(i: RegionCanvasInputs): Stored {
  return { nodes: new Map(i.nodes.map((n) => [n.id, n])), regions: new Map(i.regions.map((r) => [r.id, r])) };
}

function toDragged(elements: readonly Node[]): DraggedItem[] {
  return elements.map((e) => ({ id: e.id, type: e.type, position: e.position }));
}

export function useRegionCanvas(inputs: RegionCanvasInputs) {
  const { nodes, edges, regions, lockedRegionIds: locked, minimizedRegionIds: minimized } = inputs;

  // Member and hidden sets follow the workspace's sets and lose deleted ids.
  const records = useMemo<FlagState>(
    () => ({ nodes, regions, locked, minimized }),
    [nodes, regions, locked, minimized],
  );
  const [followed, update, kept] = useFollowingState(() => NO_FOLLOWED, records, followWork);
  const { work } = followed;

  // The nesting reaches every card: it is made only while a locked region is open.
  const capturing = useMemo(() => [...locked].some((id) => !minimized.has(id)), [locked, minimized]);
  const nesting = useMemo(() => (capturing ? regionNesting(nodes, regions) : null), [capturing, nodes, regions]);
  const captured = useMemo(
    () => (nesting ? capturedIds(nesting, locked, minimized) : NONE),
    [nesting, locked, minimized],
  );
  const capturedEdges = useMemo(() => capturedEdgeIds(edges, work, locked), [edges, work, locked]);
  const hiddenIds = useMemo(() => {
    const out = new Set<string>();
    for (const ids of work.hidden.values()) for (const id of ids) out.add(id);
    return out;
  }, [work.hidden]);

  const latest = useLatest(inputs);
  const current = useCallback(() => kept().work, [kept]);
  const commit = useCallback((next: RegionWork) => update((s) => ({ ...s, work: next })), [update]);

  const actions = useMemo<RegionActions>(
    () => ({
      onLock: (id, value) => commit(lockRegion(current(), flagState(latest.current), id, value, calls(latest))),
      onMinimize: (id, value) => commit(minimizeRegion(current(), flagState(latest.current), id, value, calls(latest))),
      onResize: (id, x, y, width, height) => {
        const state = flagState(latest.current);
        const region = state.regions.find((r) => r.id === id);
        if (region && state.locked.has(id)) commit(takeMembers(current(), { ...region, x, y, width, height }, state));
        latest.current.onRegionResize?.(id, x, y, width, height);
      },
    }),
    [latest, current, commit],
  );

  // Carrying: the carried sets are taken on a locked region's first drag move and live until the drop.
  const carried = useRef(new Map<string, ReadonlySet<string>>());
  const [carry, setCarry] = useState<{
    places: Map<string, { x: number; y: number }>;
    offset: RegionDragOffset | null;
  }>({ places: new Map(), offset: null });

  const onDrag = useCallback(
    (dragged: readonly Node[]) => {
      const i = latest.current;
      let carrying = false;
      for (const e of dragged) {
        if (e.type !== REGION_TYPE || !i.lockedRegionIds.has(e.id)) continue;
        carrying = true;
        if (!carried.current.has(e.id)) carried.current.set(e.id, carriedSet(e.id, i.nodes, i.regions));
      }
      if (carrying) setCarry(carriedPlaces(toDragged(dragged), carried.current, storedOf(i)));
    },
    [latest],
  );

  const [snapBack, setSnapBack] = useState<ReadonlySet<string>>(NONE);
  const snapTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (snapTimer.current) clearTimeout(snapTimer.current);
    },
    [],
  );

  const onDrop = useCallback(
    (dragged: readonly Node[]): RegionDrop => {
      const i = latest.current;
      const w = current();
      const plan = planDrop({
        dragged: toDragged(dragged),
        carried: carried.current,
        stored: storedOf(i),
        edges: i.edges,
        state: flagState(i),
        work: w,
      });
      carried.current = new Map();
      setCarry({ places: new Map(), offset: null });
      if (plan.work !== w) commit(plan.work);
      for (const m of plan.regionMoves) i.onRegionMove?.(m.id, m.x, m.y);
      for (const m of plan.waypointMoves) i.onEdgeWaypointsChange?.(m.id, m.waypoints);
      if (plan.snapBackIds.length > 0) {
        setSnapBack(new Set(plan.snapBackIds));
        if (snapTimer.current) clearTimeout(snapTimer.current);
        snapTimer.current = setTimeout(() => setSnapBack(NONE), SNAP_BACK_MS);
      }
      const places = new Map(plan.goBack);
      const draggedIds = new Set(dragged.map((d) => d.id));
      for (const p of plan.positions) if (!draggedIds.has(p.id)) places.set(p.id, { x: p.x, y: p.y });
      for (const m of plan.regionMoves) places.set(m.id, { x: m.x, y: m.y });
      return { positions: plan.positions, draggedCardIds: plan.draggedCardIds, places };
    },
    [latest, current, commit],
  );

  return {
    work,
    hiddenIds,
    capturedIds: captured,
    capturedEdgeIds: capturedEdges,
    regionDragOffset: carry.offset,
    carriedPlaces: carry.places,
    snapBackIds: snapBack,
    actions,
    onDrag,
    onDrop,
  };
}

/** The elements as drawn: carried items at their carried place, cards that went back marked for their flash. */
export function placeElements<N extends Node>(
  elements: N[],
  places: ReadonlyMap<string, { x: number; y: number }>,
  snapBackIds: ReadonlySet<string> = NONE,
): N[] {
  if (places.size === 0 && snapBackIds.size === 0) return elements;
  return elements.map((e) => {
    const at = places.get(e.id);
    const flash = snapBackIds.has(e.id);
    if (!at && !flash) return e;
    const out = { ...e };
    if (at) out.position = at;
    if (flash) out.className = [e.className, "node--snap-back"].filter(Boolean).join(" ");
    return out;
  });
}
