// The canvas's page elements at any size of map: the level of detail from the
// view, the area whose cards and edges exist zoomed in, the cards and edges a
// person works with at the compact level, and the steps that mount them.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { TesNode, TesRegion } from "../api/types";
import { REGION_HEADER } from "../regions/geometry";
import { curveBounds, estimateCardSize, handlePoint } from "./cardBoxes";
import { countItems, paramRows } from "./cardContent";
import type { DrawnEdge, LodTier } from "./canvasLogic";
import { lodTierOf } from "./canvasLogic";
import { currentView } from "./CompactLayer";
import type { NodeParamDef } from "../api/types";
import { FIRST_BUDGET, mountArea, nextBudget, stepMounted } from "./liveElements";
import { SpatialIndex, type Box } from "./spatialIndex";
import { viewBox } from "./compactScene";

export type Size = { width: number; height: number };

/** Selected cards and edges beyond this many are marked in the drawn layer only. */
export const SELECTED_LIVE_CAP = 150;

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
}

export interface Live {
  lodTier: LodTier;
  boxes: ReadonlyMap<string, Box>;
  regionBoxes: ReadonlyMap<string, Box>;
  cardIndex: SpatialIndex;
  edgeBounds: ReadonlyMap<string, Box>;
  edgeIndex: SpatialIndex;
  cardShown: (id: string) => boolean;
  edgeShown: (id: string) => boolean;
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

export function useLiveElements(inputs: LiveInputs): Live {
  const { viewportStore } = useReactFlowStoreApi();
  const [lodTier, setLodTier] = useState<LodTier>("full");
  const [area, setArea] = useState<Box | null>(null);

  // The level and the mount area follow the view; a pan inside the area changes neither.
  useEffect(() => {
    const follow = () => {
      const view = currentView(viewportStore.getState());
      if (view.width === 0 || view.height === 0) return;
      setLodTier(lodTierOf(view.zoom));
      setArea((a) => mountArea(a, view));
    };
    follow();
    return viewportStore.subscribe(follow);
  }, [viewportStore]);

  const { nodes, sizes, expandedAtRest, paramDefs, edgeCounts } = inputs;
  const boxes = useMemo(() => {
    const map = new Map<string, Box>();
    for (const node of nodes) {
      const size =
        sizes.get(node.id) ??
        estimateCardSize(node, {
          detailsOpen: expandedAtRest(node),
          paramRows: paramRows(node, paramDefs).length,
          hasCounts: countItems(node, edgeCounts.get(node.id) ?? 0, false).length > 0,
        });
      map.set(node.id, { x: node.x, y: node.y, ...size });
    }
    return map;
  }, [nodes, sizes, expandedAtRest, paramDefs, edgeCounts]);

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
  const cardIndex = useMemo(
    () => new SpatialIndex(nodes.map((n) => ({ id: n.id, box: boxes.get(n.id)!, z: zOf(n) }))),
    [nodes, boxes, zOf],
  );
  const edgeBounds = useMemo(() => {
    const map = new Map<string, Box>();
    for (const d of drawn) {
      const a = boxes.get(d.source) ?? regionBoxes.get(d.source);
      const b = boxes.get(d.target) ?? regionBoxes.get(d.target);
      if (!a || !b) continue;
      const s = handlePoint(a, d.edge.sourceHandle);
      const t = handlePoint(b, d.edge.targetHandle);
      map.set(d.id, curveBounds(s, t, d.edge.waypoints ?? []));
    }
    return map;
  }, [drawn, boxes, regionBoxes]);
  const edgeIndex = useMemo(
    () => new SpatialIndex([...edgeBounds].map(([id, box]) => ({ id, box, z: 0 }))),
    [edgeBounds],
  );

  // Wanted: zoomed in, what the area holds; always, the selection as far as there is room.
  const { selectedCards, selectedEdges } = inputs;
  // Without a known view (a window not laid out yet) every card counts as near.
  const wantedCards = useMemo(() => {
    const near = lodTier === "compact" ? [] : area ? cardIndex.touching(area).map((i) => i.id) : nodes.map((n) => n.id);
    return setOf(near, selectedCards.slice(0, SELECTED_LIVE_CAP));
  }, [lodTier, area, cardIndex, selectedCards, nodes]);
  const wantedEdges = useMemo(() => {
    const near = lodTier === "compact" ? [] : area ? edgeIndex.touching(area).map((i) => i.id) : drawn.map((d) => d.id);
    return setOf(near, selectedEdges.slice(0, SELECTED_LIVE_CAP));
  }, [lodTier, area, edgeIndex, selectedEdges, drawn]);

  const [mounted, setMounted] = useState<Mounted>(NOTHING);
  // Before the view is laid out every wanted element exists; the first ones join at
  // once; after that they join a budget per frame.
  const noView = useViewportSize(viewportStore) === 0;
  const current = useMemo<Mounted>(() => {
    if (noView) return { cards: wantedCards, edges: wantedEdges };
    // What is no longer wanted leaves in the same render, before it would be drawn again.
    if (mounted !== NOTHING)
      return { cards: kept(mounted.cards, wantedCards), edges: kept(mounted.edges, wantedEdges) };
    return {
      cards: stepMounted(mounted.cards, wantedCards, FIRST_BUDGET, () => 0).mounted,
      edges: stepMounted(mounted.edges, wantedEdges, 2 * FIRST_BUDGET, () => 0).mounted,
    };
  }, [noView, mounted, wantedCards, wantedEdges]);
  const budget = useRef(FIRST_BUDGET);
  const stepStarted = useRef(0);
  useLayoutEffect(() => {
    if (stepStarted.current > 0) {
      budget.current = nextBudget(budget.current, performance.now() - stepStarted.current);
      stepStarted.current = 0;
    }
  }, [mounted]);

  useEffect(() => {
    if (noView) return;
    const view = currentView(viewportStore.getState());
    const c = centre(viewBox(view));
    const distance = (b: Box | undefined) => (b ? Math.hypot(centre(b).x - c.x, centre(b).y - c.y) : Infinity);
    const cards = stepMounted(current.cards, wantedCards, budget.current, (id) => distance(boxes.get(id)));
    const edges = stepMounted(current.edges, wantedEdges, budget.current, (id) => distance(edgeBounds.get(id)));
    const done = cards.mounted === current.cards && edges.mounted === current.edges;
    if (done && current.cards === mounted.cards && current.edges === mounted.edges) return;
    const frame = requestAnimationFrame(() => {
      stepStarted.current = performance.now();
      setMounted(done ? current : { cards: cards.mounted, edges: edges.mounted });
    });
    return () => cancelAnimationFrame(frame);
  }, [noView, current, mounted, wantedCards, wantedEdges, boxes, edgeBounds, viewportStore]);

  const { urgentCards, urgentEdges } = inputs;
  return {
    lodTier,
    boxes,
    regionBoxes,
    cardIndex,
    edgeBounds,
    edgeIndex,
    cardShown: (id) => urgentCards.has(id) || current.cards.has(id),
    edgeShown: (id) => urgentEdges.has(id) || current.edges.has(id),
    settled:
      [...wantedCards].every((id) => current.cards.has(id)) && [...wantedEdges].every((id) => current.edges.has(id)),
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
