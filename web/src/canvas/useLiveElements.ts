// The canvas's page elements at any size of map: the level of detail from the
// view, the area whose cards and edges exist zoomed in, the cards and edges a
// person works with at the compact level, and the steps that mount them.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { TesNode, TesRegion } from "../api/types";
import { REGION_HEADER } from "../regions/geometry";
import { curveBounds, estimateCardSize, handlePoint } from "./cardBoxes";
import { countItems, paramRows } from "./cardContent";
import type { DrawnEdge, LodTier } from "./canvasLogic";
import { lodTierOf } from "./canvasLogic";
import { currentView } from "./CompactLayer";
import type { NodeParamDef } from "../api/types";
import { FIRST_BUDGET, keepArea, mountArea, nextBudget, stepMounted } from "./liveElements";
import { sameBox, SpatialIndex, type Box, type IndexedItem } from "./spatialIndex";
import { useFollowingState } from "../util/useFollowingState";
import { sameMembers } from "../store/itemSets";
import { viewBox } from "./compactScene";
import { SETTLE_MS } from "./useFarClass";

export type Size = { width: number; height: number };

/** Selected cards and edges beyond this many are marked in the drawn layer only. */
export const SELECTED_LIVE_CAP = 150;
/** A map of at most this many cards is mounted whole before the view is known. */
const WHOLE_WITHOUT_VIEW = 60;

export interface LiveInputs {
  nodes: readonly TesNode[];
  drawn: readonly DrawnEdge[];
  regions: readonly TesRegion[];
  minimizedRegionIds: ReadonlySet<string>;
  sizes: ReadonlyMap<string, Size>;
  zOf: (node: TesNode) => number;
  expandedAtRest: (node: TesNode) => boolean;
  paramDefs: readonly NodeParamDef[];
  edgeCounts: ReadonlyMap<string, number>;
  /** Cards and edges that exist at once, whatever the level. */
  urgentCards: ReadonlySet<string>;
  urgentEdges: ReadonlySet<string>;
  /** Cards and edges that exist when there is room: the canvas's selection. */
  selectedCards: readonly string[];
  selectedEdges: readonly string[];
  /** False until the first view is in place: the view before it would mount cards for nothing. */
  viewReady?: boolean;
  /** Whether the area may follow a pan only once the view has been still a moment (the motion layer draws meanwhile). */
  holdWhileMoving?: { readonly current: () => boolean };
}

export interface Live {
  lodTier: LodTier;
  /** The level the cards on the page are drawn at: full until the ones leaving for the compact level are gone. */
  pageTier: LodTier;
  boxes: ReadonlyMap<string, Box>;
  regionBoxes: ReadonlyMap<string, Box>;
  cardIndex: SpatialIndex;
  edgeBounds: ReadonlyMap<string, Box>;
  edgeIndex: SpatialIndex;
  /** The cards and edges that are page elements now. */
  shownCards: ReadonlySet<string>;
  shownEdges: ReadonlySet<string>;
  /** Whether every wanted card and edge exists; until then the drawn layer stays. */
  settled: boolean;
}

function setOf(...lists: Iterable<string>[]): Set<string> {
  const s = new Set<string>();
  for (const l of lists) for (const id of l) s.add(id);
  return s;
}

const centre = (b: Box) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

interface Mounted {
  cards: ReadonlySet<string>;
  edges: ReadonlySet<string>;
}
const NOTHING: Mounted = { cards: new Set(), edges: new Set() };

/** The mounted ids that are still wanted; the same set when all are. */
function kept(mounted: ReadonlySet<string>, wanted: ReadonlySet<string>): ReadonlySet<string> {
  for (const id of mounted) if (!wanted.has(id)) return new Set([...mounted].filter((m) => wanted.has(m)));
  return mounted;
}

/** The view's width as the canvas library holds it; 0 until it is laid out. */
function useViewportSize(store: ReturnType<typeof useReactFlowStoreApi>["viewportStore"]): number {
  return useSyncExternalStore(store.subscribe, () => store.getState().width * store.getState().height);
}

/** Each card's estimated size, kept while its record and what the estimate reads stay the same. */
const estimates = new WeakMap<TesNode, { open: boolean; defs: readonly NodeParamDef[]; count: number; size: Size }>();
function estimateOf(node: TesNode, open: boolean, defs: readonly NodeParamDef[], count: number): Size {
  const old = estimates.get(node);
  if (old && old.open === open && old.defs === defs && old.count === count) return old.size;
  const size = estimateCardSize(node, {
    detailsOpen: open,
    paramRows: paramRows(node, defs).length,
    hasCounts: countItems(node, count, false).length > 0,
  });
  estimates.set(node, { open, defs, count, size });
  return size;
}

/** Each edge's bounds, kept by its record (the drawn list is made anew) while its ends' boxes stay the same. */
const bounds = new WeakMap<DrawnEdge["edge"], { a: Box; b: Box; bounds: Box }>();
function boundsOf(d: DrawnEdge, a: Box, b: Box): Box {
  const old = bounds.get(d.edge);
  if (old && sameBox(old.a, a) && sameBox(old.b, b)) return old.bounds;
  const s = handlePoint(a, d.edge.sourceHandle);
  const t = handlePoint(b, d.edge.targetHandle);
  const made = curveBounds(s, t, d.edge.waypoints ?? []);
  bounds.set(d.edge, { a, b, bounds: made });
  return made;
}

/**
 * Each card's box by id, from its last measured size or `estimate`: the box of the last map where
 * the card's place and size are the same, and the last map itself when no card's box changed.
 */
export function cardBoxes(
  nodes: readonly TesNode[],
  last: ReadonlyMap<string, Box>,
  estimate: (node: TesNode) => Size,
  sizes: ReadonlyMap<string, Size>,
): ReadonlyMap<string, Box> {
  const map = new Map<string, Box>();
  for (const node of nodes) {
    const size = sizes.get(node.id) ?? estimate(node);
    const old = last.get(node.id);
    if (old && old.x === node.x && old.y === node.y && old.width === size.width && old.height === size.height)
      map.set(node.id, old);
    else map.set(node.id, { x: node.x, y: node.y, width: size.width, height: size.height });
  }
  return sameEntries(last, map) ? last : map;
}

/** Whether two maps hold the same values (by identity) under the same ids in the same order. */
export function sameEntries<V>(a: ReadonlyMap<string, V>, b: ReadonlyMap<string, V>): boolean {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  const other = b.entries();
  for (const [id, value] of a) {
    const next = other.next().value;
    if (!next || next[0] !== id || next[1] !== value) return false;
  }
  return true;
}

/** The index over the items: the last one while it holds the same ids, boxes and levels in order. */
export function indexOf(last: SpatialIndex, items: readonly IndexedItem[]): SpatialIndex {
  if (last.items.length === items.length) {
    let same = true;
    for (let i = 0; i < items.length && same; i++) {
      const a = items[i];
      const b = last.items[i];
      same = a.id === b.id && a.box === b.box && a.z === b.z;
    }
    if (same) return last;
  }
  return new SpatialIndex(items);
}

const noBoxes = (): ReadonlyMap<string, Box> => new Map();
const noIndex = () => new SpatialIndex([]);

interface BoxInputs {
  nodes: readonly TesNode[];
  sizes: ReadonlyMap<string, Size>;
  estimate: (node: TesNode) => Size;
}

function followBoxes(last: ReadonlyMap<string, Box>, { nodes, sizes, estimate }: BoxInputs): ReadonlyMap<string, Box> {
  return cardBoxes(nodes, last, estimate, sizes);
}

function sameMap<V>(last: ReadonlyMap<string, V>, next: ReadonlyMap<string, V>): ReadonlyMap<string, V> {
  return sameEntries(last, next) ? last : next;
}

function sameList<T>(last: readonly T[], next: readonly T[]): readonly T[] {
  if (last === next) return last;
  if (last.length !== next.length) return next;
  for (let i = 0; i < next.length; i++) if (next[i] !== last[i]) return next;
  return last;
}

/** A list kept while a new one holds the same items in the same order. */
export function useSameItems<T>(list: readonly T[]): readonly T[] {
  return useFollowingState(() => list, list, sameList<T>)[0];
}

function sameDrawn(last: readonly DrawnEdge[], next: readonly DrawnEdge[]): readonly DrawnEdge[] {
  if (last === next) return last;
  if (last.length !== next.length) return next;
  for (let i = 0; i < next.length; i++) {
    const a = last[i];
    const b = next[i];
    if (a.edge !== b.edge || a.id !== b.id || a.source !== b.source || a.target !== b.target) return next;
    if (a.redirected !== b.redirected) return next;
  }
  return last;
}

/** The drawn edges kept while a new list draws the same records the same way. */
export function useSameDrawn(drawn: readonly DrawnEdge[]): readonly DrawnEdge[] {
  return useFollowingState(() => drawn, drawn, sameDrawn)[0];
}

function sameSet(last: ReadonlySet<string>, next: ReadonlySet<string>): ReadonlySet<string> {
  return sameMembers(last, next) ? last : next;
}

/** A set of ids kept while a new one holds the same ids. */
export function useSameSet(set: ReadonlySet<string>): ReadonlySet<string> {
  return useFollowingState(() => set, set, sameSet)[0];
}

/** Zoomed in, the ids the mount area touches; before the view is known, all of a small map. */
function nearIds(
  lodTier: LodTier,
  area: { mount: Box } | null,
  index: SpatialIndex,
  all: readonly { id: string }[],
  whole: boolean,
): string[] {
  if (lodTier === "compact") return [];
  if (area) return index.touching(area.mount).map((i) => i.id);
  return whole ? all.map((e) => e.id) : [];
}

/** Mounted cards beyond the wanted ones stay only while the keep area holds at most this many. */
const KEEP_CAP = 600;

function stayingIds(
  area: { keep: Box } | null,
  index: SpatialIndex,
  wanted: ReadonlySet<string>,
  cap: number,
): ReadonlySet<string> {
  if (!area) return wanted;
  const inKeep = index.touching(area.keep);
  return inKeep.length > cap
    ? wanted
    : setOf(
        inKeep.map((i) => i.id),
        wanted,
      );
}

export function useLiveElements(inputs: LiveInputs): Live {
  const { viewportStore } = useReactFlowStoreApi();
  const { viewReady = true, holdWhileMoving } = inputs;
  const [lodTier, setLodTier] = useState<LodTier>("full");
  // Zoomed in: the area whose elements must exist, and the wider one where mounted elements stay.
  const [area, setArea] = useState<{ mount: Box; keep: Box } | null>(null);
  // Set when the zoom moves: the next step waits a frame rather than land in the frame
  // that draws the view at its new zoom.
  const zoomMoved = useRef(false);

  // The level and the mount area follow the view; a pan inside the area changes neither.
  useEffect(() => {
    if (!viewReady) return;
    let zoom = NaN;
    let still: ReturnType<typeof setTimeout> | undefined;
    const follow = (held = holdWhileMoving?.current() ?? false) => {
      const view = currentView(viewportStore.getState());
      if (view.width === 0 || view.height === 0) return;
      const zoomed = view.zoom !== zoom && !Number.isNaN(zoom);
      if (zoomed) zoomMoved.current = true;
      zoom = view.zoom;
      const tier = lodTierOf(view.zoom);
      setLodTier(tier);
      // At the compact level no card or edge is mounted for being near: a pan there renders nothing.
      if (tier === "compact") return;
      if (held && !zoomed) {
        clearTimeout(still);
        still = setTimeout(() => follow(false), SETTLE_MS);
        return;
      }
      setArea((a) => {
        const mount = mountArea(a?.mount ?? null, view);
        return a && mount === a.mount ? a : { mount, keep: keepArea(view) };
      });
    };
    follow(false);
    const stop = viewportStore.subscribe(() => follow());
    return () => {
      stop();
      clearTimeout(still);
    };
  }, [viewportStore, viewReady, holdWhileMoving]);

  const { nodes, sizes, expandedAtRest, paramDefs, edgeCounts } = inputs;
  const boxInputs = useMemo(() => {
    const estimate = (node: TesNode) => estimateOf(node, expandedAtRest(node), paramDefs, edgeCounts.get(node.id) ?? 0);
    return { nodes, sizes, estimate };
  }, [nodes, sizes, expandedAtRest, paramDefs, edgeCounts]);
  const [boxes] = useFollowingState(noBoxes, boxInputs, followBoxes);

  const { regions, minimizedRegionIds, zOf, drawn } = inputs;
  const regionBoxes = useMemo(
    () =>
      new Map(
        regions.map((r) => [
          r.id,
          { x: r.x, y: r.y, width: r.width, height: minimizedRegionIds.has(r.id) ? REGION_HEADER : r.height },
        ]),
      ),
    [regions, minimizedRegionIds],
  );
  const cardItems = useMemo(
    () => nodes.map((n) => ({ id: n.id, box: boxes.get(n.id)!, z: zOf(n) })),
    [nodes, boxes, zOf],
  );
  const [cardIndex] = useFollowingState(noIndex, cardItems, indexOf);
  const freshBounds = useMemo(() => {
    const map = new Map<string, Box>();
    for (const d of drawn) {
      const a = boxes.get(d.source) ?? regionBoxes.get(d.source);
      const b = boxes.get(d.target) ?? regionBoxes.get(d.target);
      if (!a || !b) continue;
      map.set(d.id, boundsOf(d, a, b));
    }
    return map;
  }, [drawn, boxes, regionBoxes]);
  const [edgeBounds] = useFollowingState(noBoxes, freshBounds, sameMap);
  const edgeIndex = useMemo(
    () => new SpatialIndex([...edgeBounds].map(([id, box]) => ({ id, box, z: 0 }))),
    [edgeBounds],
  );

  // Wanted: zoomed in, what the area holds; always, the selection as far as there is room.
  const { selectedCards, selectedEdges } = inputs;
  // Without a known view (a window not laid out yet) a small map counts as near; a
  // large one waits for the view, so its first render does not mount every card.
  const whole = nodes.length <= WHOLE_WITHOUT_VIEW;
  const wantedCards = useMemo(
    () => setOf(nearIds(lodTier, area, cardIndex, nodes, whole), selectedCards.slice(0, SELECTED_LIVE_CAP)),
    [lodTier, area, cardIndex, selectedCards, nodes, whole],
  );
  const wantedEdges = useMemo(
    () => setOf(nearIds(lodTier, area, edgeIndex, drawn, whole), selectedEdges.slice(0, SELECTED_LIVE_CAP)),
    [lodTier, area, edgeIndex, selectedEdges, drawn, whole],
  );
  // Mounted elements in the keep area stay (zoomed in only, and while the area holds
  // few enough: far out, the page would keep more than it can move smoothly).
  const stayCards = useMemo(
    () => stayingIds(lodTier === "full" ? area : null, cardIndex, wantedCards, KEEP_CAP),
    [lodTier, area, cardIndex, wantedCards],
  );
  const stayEdges = useMemo(
    () => stayingIds(lodTier === "full" ? area : null, edgeIndex, wantedEdges, 2 * KEEP_CAP),
    [lodTier, area, edgeIndex, wantedEdges],
  );

  const [mounted, setMounted] = useState<Mounted>(NOTHING);
  // Before the view is laid out every wanted element exists; the first ones join at
  // once; after that they join a budget per frame.
  const noView = useViewportSize(viewportStore) === 0;
  const current = useMemo<Mounted>(() => {
    if (noView) return { cards: wantedCards, edges: wantedEdges };
    // Zoomed in, what is no longer wanted leaves in the same render, before it would be drawn
    // again; at the compact level the layer paints it, so it leaves over several steps.
    if (mounted !== NOTHING && lodTier === "compact") return mounted;
    if (mounted !== NOTHING) return { cards: kept(mounted.cards, stayCards), edges: kept(mounted.edges, stayEdges) };
    return {
      cards: stepMounted(mounted.cards, wantedCards, FIRST_BUDGET, () => 0).mounted,
      edges: stepMounted(mounted.edges, wantedEdges, FIRST_BUDGET, () => 0).mounted,
    };
  }, [noView, lodTier, mounted, wantedCards, wantedEdges, stayCards, stayEdges]);
  // The budget follows how long each step's frame took, from its start to the next step's.
  const budget = useRef(FIRST_BUDGET);
  const stepStarted = useRef(0);

  useEffect(() => {
    if (noView) return;
    const view = currentView(viewportStore.getState());
    const c = centre(viewBox(view));
    const distance = (b: Box | undefined) => (b ? Math.hypot(centre(b).x - c.x, centre(b).y - c.y) : Infinity);
    // A new run of steps starts small; within a run the budget follows its frames.
    if (stepStarted.current === 0) budget.current = FIRST_BUDGET;
    // Leaving costs the page less than joining: more go per step.
    const leaving = lodTier === "compact" ? 2 * budget.current : Infinity;
    const cards = stepMounted(
      current.cards,
      wantedCards,
      budget.current,
      (id) => distance(boxes.get(id)),
      stayCards,
      leaving,
    );
    const edges = stepMounted(
      current.edges,
      wantedEdges,
      budget.current,
      (id) => distance(edgeBounds.get(id)),
      stayEdges,
      2 * leaving,
    );
    const done = cards.mounted === current.cards && edges.mounted === current.edges;
    if (done) stepStarted.current = 0;
    if (done && current.cards === mounted.cards && current.edges === mounted.edges) return;
    let measured = false;
    let waited = false;
    const step = (now: number) => {
      if (stepStarted.current > 0 && !measured) {
        budget.current = nextBudget(budget.current, now - stepStarted.current);
        measured = true;
      }
      // One frame at most, so a zoom that moves on every frame still lets steps through.
      if (zoomMoved.current && !waited) {
        zoomMoved.current = false;
        waited = true;
        frame = requestAnimationFrame(step);
        return;
      }
      zoomMoved.current = false;
      stepStarted.current = done ? 0 : now;
      setMounted(done ? current : { cards: cards.mounted, edges: edges.mounted });
    };
    let frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [
    noView,
    lodTier,
    current,
    mounted,
    wantedCards,
    wantedEdges,
    stayCards,
    stayEdges,
    boxes,
    edgeBounds,
    viewportStore,
  ]);

  const { urgentCards, urgentEdges } = inputs;
  const shownCards = useMemo(() => setOf(urgentCards, current.cards), [urgentCards, current.cards]);
  const shownEdges = useMemo(() => setOf(urgentEdges, current.edges), [urgentEdges, current.edges]);
  const leaving = useMemo(
    () => [...current.cards].some((id) => !stayCards.has(id)) || [...current.edges].some((id) => !stayEdges.has(id)),
    [current, stayCards, stayEdges],
  );
  return {
    lodTier,
    pageTier: lodTier === "compact" && leaving ? "full" : lodTier,
    boxes,
    regionBoxes,
    cardIndex,
    edgeBounds,
    edgeIndex,
    shownCards,
    shownEdges,
    settled:
      !leaving &&
      [...wantedCards].every((id) => current.cards.has(id)) &&
      [...wantedEdges].every((id) => current.edges.has(id)),
  };
}

/** The ids of the selected elements (of one type when given), the same list while they stay the same. */
export function useSelectedIds(elements: readonly { id: string; type?: string; selected?: boolean }[], type?: string) {
  const key = useMemo(
    () =>
      elements
        .filter((e) => e.selected && (!type || e.type === type))
        .map((e) => e.id)
        .join("\n"),
    [elements, type],
  );
  return useMemo(() => (key === "" ? [] : key.split("\n")), [key]);
}
