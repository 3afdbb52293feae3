// The map surface: the store's nodes and edges as canvas elements, the canvas's
// settings, and pointer input turned into the workspace's callbacks.

import {
  Background,
  ConnectionMode,
  Controls,
  ReactFlow,
  ReactFlowProvider,
  SelectionMode,
  useReactFlow,
  type Connection,
  type EdgeChangeset,
  type Node,
  type NodeChangeset,
  type Viewport,
} from "@xyflow/react";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
  type PointerEvent,
} from "react";
import { changeCap, changedSpan, IdIndex, sameDrawnEdge, spanSize } from "./listChanges";
import { buildScene, followScene, NO_SCENE, type SceneInputs, type SceneMade } from "./buildScene";
import type { Scene } from "./compactScene";
import { CanvasMinimap, followMinimapItems, NO_MINIMAP, type MinimapInputs, type MinimapState } from "./CanvasMinimap";
import { CompactLayer } from "./CompactLayer";
import { DragLayer } from "./DragLayer";
import { useSelectionDrag } from "./useSelectionDrag";
import { useWarmScene } from "./warmScene";
import { followHeld, madeAhead, type AheadContext, type Held, type MadeAhead } from "./heldLists";
import { unionBox, type Box } from "./spatialIndex";
import { shownAtOnce, useCompactPointer, type CompactPointerInputs } from "./useCompactPointer";
import { useFarClass } from "./useFarClass";
import { useMotionLayer } from "./useMotionLayer";
import { onlyCounts, paintsAsOnPage } from "./cardText";
import {
  cardsInParts,
  edgesInParts,
  useLiveElements,
  useSameDrawn,
  useSameItems,
  useSameSet,
  useSelectedIds,
  type CardsAhead,
  type EdgeState,
  type Size,
} from "./useLiveElements";
import { edgeWithLiveness, nodeWithLiveness } from "./liveness";
import type { TesEdge, TesNode, TesRegion, WaypointPoint } from "../api/types";
import { useLatest } from "../util/useLatest";
import { madeInSteps } from "../util/frameSteps";
import { useFollowingState } from "../util/useFollowingState";
import { timed } from "../util/timed";
import { useCanvasMenus } from "../contextmenu/useCanvasMenus";
import { nodesInRegion } from "../regions/geometry";
import { RegionCard } from "../regions/RegionCard";
import { REGION_TYPE } from "../regions/regionDrag";
import { buildRegionElements, type RegionNode } from "../regions/regionElements";
import { redirectEdges } from "../regions/redirectEdges";
import { hiddenOwners } from "../regions/regionWork";
import { placeElements, useRegionCanvas } from "../regions/useRegionCanvas";
import { EdgeWeightLegend } from "../edges/EdgeWeightLegend";
import { GraphEdge } from "../edges/GraphEdge";
import { MinimapCursors } from "../presence/MinimapCursors";
import { PresenceCursors } from "../presence/PresenceCursors";
import { usePresenceActions } from "../presence/PresenceProvider";
import { markRemoteEdges, markRemoteNodes } from "../presence/remoteMarks";
import { useSettings } from "../settings/SettingsProvider";
import {
  buildEdgeElements,
  buildNodeElements,
  cardZIndex,
  connectionAllowed,
  EDGE_TYPE,
  edgeCountByNodeId,
  GRID,
  hoveredEndpoints,
  MAX_ZOOM,
  MIN_ZOOM,
  NODE_TYPE,
  pickUpSelects,
  realId,
  toggleMultiSelection,
  type CardData,
  type CardNode,
  type DrawnEdge,
  type ClickSelection,
  type EdgeData,
  type GraphEdgeElement,
  type LodTier,
} from "./canvasLogic";
import { CanvasContext, DEFAULT_CANVAS_CONTEXT, EMPTY_MAP, EMPTY_SET, type CanvasContextValue } from "./CanvasContext";
import { useConnectionDrop } from "./useConnectionDrop";
import { createEndpointHover } from "./endpointHover";
import { NodeCard } from "./NodeCard";
import { useCanvasInputs, type CanvasCalls, type CanvasInputs } from "./useCanvasInputs";
import { fitBox, useViewRequests, type FitBoxes } from "./useViewRequests";
import { useViewCommands } from "../store/useViewCommands";

const NODE_TYPES = { [NODE_TYPE]: NodeCard, [REGION_TYPE]: RegionCard };
const EDGE_TYPES = { [EDGE_TYPE]: GraphEdge };
const NEW_EDGES = { type: EDGE_TYPE, reconnectable: true };
const FIRST_FIT_MARGIN = 0.2;
/** How near a handle a connection drop lands, in canvas units: at the compact level cards are tiny. */
const CONNECTION_RADIUS = 20;
const COMPACT_CONNECTION_RADIUS = 100;
const EMPTY_SCENE = { cards: [], edges: [] };
const NO_EDGES: readonly DrawnEdge[] = [];
const NO_NODES: readonly TesNode[] = [];
const NO_REGIONS: readonly TesRegion[] = [];
/** From this many edges or cards, a list joins the parts that showing the map does not need once it is shown. */
const LATE_FROM = 2000;
/** The steps of that join: the edges' bounds and index and the minimap, then the edges' elements. */
const LATE_BOUNDS = 1;
const LATE_ELEMENTS = 2;
const SNAP: [number, number] = [GRID, GRID];
const PAN_BUTTONS = [1, 2];
const MULTI_KEYS = ["Control", "Meta", "Shift"];
/** From this many cards on the page, the view moves over the motion layer. */
const MOTION_MIN = 30;
/** The motion layer repaints ahead of a pan while the view is still this fraction of its size inside the painted area. */
const MOTION_LEAD = 0.05;

/** What `make` gives, made at the first call. */
function once<T>(make: () => T): () => T {
  let made: { value: T } | null = null;
  return () => (made ??= { value: make() }).value;
}

/** The members of `ids` that `within` holds. */
function setWithin(ids: ReadonlySet<string>, within: ReadonlySet<string>): Set<string> {
  const out = new Set<string>();
  for (const id of ids) if (within.has(id)) out.add(id);
  return out;
}
const KEPT = "motion-kept";
const keptElements = new WeakMap<object, object>();
/** An element that stays on the page while the view moves, made once per element. */
function kept<E extends { className?: string }>(element: E): E {
  let made = keptElements.get(element) as E | undefined;
  if (!made) {
    made = { ...element, className: [element.className, KEPT].filter(Boolean).join(" ") };
    keptElements.set(element, made);
  }
  return made;
}

export interface GraphCanvasProps {
  /** The item edits the canvas asks the workspace for. */
  calls?: CanvasCalls;
  /** Written by the canvas with its screen-to-canvas conversion once it is up. */
  screenToFlowRef?: CanvasInputs["screenToFlowRef"];
}

/** The map of the workspace whose stores the workspace context hands down. */
export function GraphCanvas(props: GraphCanvasProps) {
  return (
    <ReactFlowProvider>
      <CanvasSurface {...props} />
    </ReactFlowProvider>
  );
}

/** The positions in `order` of the ids in any of the lists, ascending; ids not there are left out. */
const EMPTY_ORDER = IdIndex.of([]);
const followMinimap = (last: MinimapState, i: MinimapInputs) =>
  timed("minimapItems", () => followMinimapItems(last, i));
const followOrder = (last: IdIndex, list: readonly { id: string }[]) => timed("order", () => last.follow(list));

function inOrder(order: IdIndex, ...lists: Iterable<string>[]): number[] {
  const at = new Set<number>();
  for (const list of lists)
    for (const id of list) {
      const i = order.get(id);
      if (i !== undefined) at.add(i);
    }
  return [...at].sort((a, b) => a - b);
}

/** Calls `each` for the items of a list a part at a time, yielding after each part. */
function* eachInParts<T>(list: readonly T[], each: (item: T) => void): Generator<void, void> {
  for (let k = 0; k < list.length; k++) {
    each(list[k]);
    if (k % 500 === 499) yield;
  }
}

/** Region frames first, then the cards. */
type CanvasNode = RegionNode | CardNode;

interface BuildInputs {
  /** What the lists are built from; they are rebuilt when one of these changes. */
  key: readonly unknown[];
  selectionKey: string;
  regionInputs: Parameters<typeof buildRegionElements>[0];
  nodeInputs: Parameters<typeof buildNodeElements>[0];
  drawnEdges: Parameters<typeof buildEdgeElements>[0];
  edgeSelection: ClickSelection;
  dataOf: (edge: TesEdge) => EdgeData;
  anyHidden: boolean;
}

const unbuilt = (): Built => ({
  inputs: null,
  selectionKey: "",
  drawnEdges: null,
  anyHidden: false,
  nodes: [],
  edges: [],
});

/**
 * The element lists when only the node and edge lists changed, and by a stretch each: the elements of the
 * changed stretches are made, the rest kept as the canvas holds them. Null when that does not apply.
 */
function followChangedLists(built: Built, i: BuildInputs): Built | null {
  const last = built.inputs;
  if (!last || built.selectionKey !== i.selectionKey || built.anyHidden !== i.anyHidden) return null;
  if (!last.every((v, k) => k < 2 || v === i.key[k])) return null;
  const lastNodes = last[0] as readonly TesNode[];
  const nodes = i.nodeInputs.nodes;
  const regionCount = built.nodes.length - lastNodes.length;
  const span = changedSpan(lastNodes, nodes);
  if (spanSize(span) > changeCap(nodes.length) || regionCount < 0) return null;
  let elements = built.nodes;
  if (span) {
    const at = regionCount + span.start;
    const old = built.nodes.slice(at, regionCount + span.lastEnd);
    if (old.some((e, k) => e.id !== lastNodes[span.start + k].id)) return null;
    const made = buildNodeElements(
      { ...i.nodeInputs, nodes: nodes.slice(span.start, span.nextEnd) },
      new Map(old.map((e) => [e.id, e as CardNode])),
      false,
    );
    elements = [...built.nodes.slice(0, at), ...made, ...built.nodes.slice(regionCount + span.lastEnd)];
  }
  let edges = built.edges;
  if (built.drawnEdges !== i.drawnEdges) {
    const lastDrawn = built.drawnEdges ?? [];
    const drawnSpan = changedSpan(lastDrawn, i.drawnEdges, sameDrawnEdge);
    if (spanSize(drawnSpan) > changeCap(i.drawnEdges.length) || built.edges.length !== lastDrawn.length) return null;
    if (drawnSpan) {
      const old = built.edges.slice(drawnSpan.start, drawnSpan.lastEnd);
      const made = buildEdgeElements(
        i.drawnEdges.slice(drawnSpan.start, drawnSpan.nextEnd),
        i.edgeSelection,
        new Map(old.map((e) => [e.id, e])),
        false,
        i.dataOf,
        i.anyHidden,
      );
      edges = [...built.edges.slice(0, drawnSpan.start), ...made, ...built.edges.slice(drawnSpan.lastEnd)];
    }
  }
  return { ...built, inputs: i.key, drawnEdges: i.drawnEdges, nodes: elements, edges };
}

/** The element lists for the inputs, from the lists the canvas holds now. */
function followBuilt(built: Built, i: BuildInputs): Built {
  if (built.inputs && built.inputs.every((v, k) => v === i.key[k])) return built;
  const changed = followChangedLists(built, i);
  if (changed) return changed;
  const rewrite = built.selectionKey !== i.selectionKey;
  const previous = new Map(built.nodes.map((n) => [n.id, n]));
  // A change that reaches no edge (cards moved, say) keeps the edge list as the canvas holds it.
  const sameEdges = !rewrite && built.drawnEdges === i.drawnEdges && built.anyHidden === i.anyHidden;
  return {
    inputs: i.key,
    selectionKey: i.selectionKey,
    drawnEdges: i.drawnEdges,
    anyHidden: i.anyHidden,
    nodes: [
      ...buildRegionElements(i.regionInputs, previous, rewrite),
      ...buildNodeElements(i.nodeInputs, previous as Map<string, CardNode>, rewrite),
    ],
    edges: sameEdges
      ? built.edges
      : buildEdgeElements(
          i.drawnEdges,
          i.edgeSelection,
          new Map(built.edges.map((e) => [e.id, e])),
          rewrite,
          i.dataOf,
          i.anyHidden,
        ),
  };
}

/** Whether the layer's scene follows from the one made ahead: the first scene, or the one made for these very lists. */
const sceneFromAhead = (last: SceneInputs | null, now: SceneInputs, made: SceneInputs | null) =>
  !last ||
  (made?.nodes === now.nodes && made.drawn === now.drawn && (last.nodes !== now.nodes || last.drawn !== now.drawn));

/** The drawn layer's scene followed from the last one; none while the layer is not shown. */
const followLayerScene = (last: SceneMade, i: { inputs: SceneInputs; ahead: SceneMade | null } | null): SceneMade =>
  i
    ? timed("scene", () =>
        followScene(i.ahead && sceneFromAhead(last.inputs, i.inputs, i.ahead.inputs) ? i.ahead : last, i.inputs),
      )
    : last.inputs
      ? NO_SCENE
      : last;

const timedBuilt = (built: Built, i: BuildInputs) => timed("built", () => followBuilt(built, i));

interface Crossing {
  tier: LodTier;
  crossing: boolean;
}

/** Whether the canvas is coming out of the compact level: from the move to full cards until they are all there. */
function followCrossing(state: Crossing, { lodTier, settled }: { lodTier: LodTier; settled: boolean }): Crossing {
  let next = state.tier === lodTier ? state : { tier: lodTier, crossing: lodTier === "full" };
  if (next.crossing && settled) next = { ...next, crossing: false };
  return next;
}

interface Built {
  inputs: readonly unknown[] | null;
  selectionKey: string;
  /** What the edge list was built from. */
  drawnEdges: BuildInputs["drawnEdges"] | null;
  anyHidden: boolean;
  nodes: CanvasNode[];
  edges: GraphEdgeElement[];
}

function CanvasSurface({ calls, screenToFlowRef }: GraphCanvasProps) {
  const props = useCanvasInputs(calls, screenToFlowRef);
  // A reload brings new lists also when nothing in them changed: the same items keep the old list.
  const newestNodes = useSameItems(props.nodes);
  const newestEdges = useSameItems(props.edges);
  const newest = useMemo(() => ({ nodes: newestNodes, edges: newestEdges }), [newestNodes, newestEdges]);
  // Once the map is shown, a change of many records waits for its state made ahead, the lists shown meanwhile kept.
  const [fitted, setFitted] = useState(false);
  const holdInputs = useMemo(() => ({ lists: newest, hold: fitted }), [newest, fitted]);
  const [held, setHeld] = useFollowingState<Held<MadeAhead>, typeof holdInputs>(
    () => ({ lists: newest, ahead: null }),
    holdInputs,
    followHeld,
  );
  const { nodes, edges } = held.lists;
  const made = held.ahead;
  // A fit asked for while a change waits is about the cards it brings: it runs once they show.
  const behind = useLatest(held.lists !== newest);
  const heldFit = useRef<(() => void) | null>(null);
  const regions = useSameItems(props.regions);
  const {
    selectedNodeId,
    selectedEdgeId,
    selectedRegionId,
    multi,
    readOnly,
    pinnedNodeIds,
    lockedRegionIds,
    minimizedRegionIds,
  } = props;
  const flow = useReactFlow<CanvasNode, GraphEdgeElement>();
  const settings = useSettings();
  const { snapToGrid, apiEnabled, getNodeColor } = settings;
  const pointerInputs = useRef<CompactPointerInputs>({
    active: false,
    connecting: false,
    cardIndex: null,
    edgeIndex: null,
    scene: EMPTY_SCENE,
  });
  const pointer = useCompactPointer(flow.screenToFlowPosition, pointerInputs);
  const { hit } = pointer;
  const [activeId, setActiveId] = useState<string | null>(null);
  const [connectingFrom, setConnectingFrom] = useState<string | null>(null);
  const [hoveredEdgeId, setHoveredEdgeId] = useState<string | null>(null);
  // Cards' last measured sizes, and the cards being dragged or holding the focus.
  const [sizes, setSizes] = useState<ReadonlyMap<string, Size>>(() => new Map());
  // Sizes measured while cards are still joining the page wait until they all have,
  // so the boxes (and the drawn layer) change once, not once per step.
  const pendingSizes = useRef(new Map<string, Size>());
  const scheduleSizes = useRef(() => {});
  const [draggingIds, setDraggingIds] = useState<ReadonlySet<string>>(EMPTY_SET);
  const [focusedCard, setFocusedCard] = useState<string | null>(null);
  // Until the first fit, the view is the library's default, which shows none of a large map.
  // The latest props, for the stable callbacks below.
  const propsRef = useLatest(props);
  const regionCanvas = useRegionCanvas({ ...props, nodes, edges, lockedRegionIds, minimizedRegionIds });
  const { hiddenIds } = regionCanvas;
  const hidden = regionCanvas.work.hidden;
  // The lists made ahead keep their identity, so what follows them starts from the state made for them.
  const visibleNodes = useMemo(
    () =>
      made && made.hiddenIds === hiddenIds
        ? made.visible
        : hiddenIds.size > 0
          ? nodes.filter((n) => !hiddenIds.has(n.id))
          : nodes,
    [nodes, hiddenIds, made],
  );
  // Edges to hidden cards are drawn from the region that hides them.
  const drawnEdges = useSameDrawn(
    useMemo(
      () => (made && made.hidden === hidden ? made.drawn : redirectEdges(edges, hiddenOwners({ hidden }))),
      [edges, hidden, made],
    ),
  );
  const anyHidden = hiddenIds.size > 0;

  // Each edge record's element data, with callbacks that never change, so an edge
  // redraws only when its own record does.
  const [dataOf] = useState(() => {
    const cache = new WeakMap<TesEdge, EdgeData>();
    const callbacks = {
      onWaypointsChange: (id: string, list: WaypointPoint[] | null) =>
        propsRef.current.onEdgeWaypointsChange?.(id, list),
      onHoverChange: (id: string, on: boolean) => setHoveredEdgeId((cur) => (on ? id : cur === id ? null : cur)),
      onEdgeLabelChange: (id: string, text: string | null) => propsRef.current.onEdgeLabelChange?.(id, text),
    };
    return (edge: TesEdge): EdgeData => {
      let data = cache.get(edge);
      if (!data) {
        data = { ...edge, ...callbacks };
        cache.set(edge, data);
      }
      return data;
    };
  });

  // What showing a large map does not need joins once the map is shown (after the first fit, and at
  // the compact level after the layer's first paint), in steps a frame apart: its edges' bounds and
  // index with the minimap, then its edges' elements.
  // A large map's cards join the live elements and the element lists once their boxes and index are
  // made ahead, in tasks between frames; the first fit waits for them.
  const [cardsAhead, setCardsAhead] = useState<CardsAhead | null>(null);
  const holdCards = !fitted && !cardsAhead && visibleNodes.length >= LATE_FROM;
  const elementNodes = holdCards ? NO_NODES : visibleNodes;
  const [late, setLate] = useState(0);
  const [edgesAhead, setEdgesAhead] = useState<EdgeState | null>(null);
  const elementEdges = late >= LATE_ELEMENTS || drawnEdges.length < LATE_FROM ? drawnEdges : NO_EDGES;
  const nodeSelection: ClickSelection = { singleId: selectedNodeId ?? selectedRegionId, multi };
  const edgeSelection: ClickSelection = { singleId: selectedEdgeId, multi: [] };
  const selectionKey = JSON.stringify([selectedNodeId, selectedEdgeId, selectedRegionId, multi]);
  const inputs = [
    elementNodes,
    elementEdges,
    pinnedNodeIds,
    readOnly,
    activeId,
    selectionKey,
    regions,
    lockedRegionIds,
    minimizedRegionIds,
  ];
  const regionInputs = {
    regions,
    locked: lockedRegionIds,
    minimized: minimizedRegionIds,
    selection: nodeSelection,
    selectedRegionId,
    readOnly,
    actions: regionCanvas.actions,
  };

  // The element lists are rebuilt when their inputs change; the canvas's own
  // flags and drag positions carry over unless the click selection changed.
  const buildInputs: BuildInputs = {
    key: inputs,
    selectionKey,
    regionInputs,
    nodeInputs: { nodes: elementNodes, pinnedNodeIds, readOnly, activeId, selection: nodeSelection },
    drawnEdges: elementEdges,
    edgeSelection,
    dataOf,
    anyHidden,
  };
  const [built, setBuilt] = useFollowingState(unbuilt, buildInputs, timedBuilt);

  const onNodesChange = useCallback(
    (changes: NodeChangeset<CanvasNode>) => {
      // Removal only ever comes from the workspace's own delete actions.
      for (const c of changes.getByType("remove")) changes.remove(c);
      const measured = changes.getByType("dimensions");
      for (const c of measured) if (c.dimensions) pendingSizes.current.set(c.id, c.dimensions);
      if (measured.length > 0) scheduleSizes.current();
      setBuilt((b) => ({ ...b, nodes: changes.applyTo(b.nodes) }));
    },
    [setBuilt],
  );
  const onEdgesChange = useCallback(
    (changes: EdgeChangeset<GraphEdgeElement>) => {
      for (const c of changes.getByType("remove")) changes.remove(c);
      // While cards are hidden, no edge is drawn selected.
      if (anyHidden) for (const c of changes.getByType("select")) if (c.selected) changes.remove(c);
      setBuilt((b) => ({ ...b, edges: changes.applyTo(b.edges) }));
    },
    [anyHidden, setBuilt],
  );

  const selectAll = useCallback(
    () =>
      setBuilt((b) => ({
        ...b,
        nodes: b.nodes.map((n) => (n.selected ? n : { ...n, selected: true })),
        edges: b.edges.map((e) => (e.selected ? e : { ...e, selected: true })),
      })),
    [setBuilt],
  );
  // Fits reach every card, also those that are not page elements.
  const fitBoxes = useRef<FitBoxes>({ all: () => null, selectedCards: () => null });
  useViewRequests(flow, props.viewCommands, selectAll, {
    all: () => fitBoxes.current.all(),
    selectedCards: () => fitBoxes.current.selectedCards(),
    when: (fit) => {
      heldFit.current = behind.current ? fit : null;
      if (!behind.current) fit();
    },
  });
  // The region menu's lock and minimise entries are the region buttons' actions.
  const menus = useCanvasMenus(
    flow,
    { ...props, onRegionLock: regionCanvas.actions.onLock, onRegionMinimize: regionCanvas.actions.onMinimize },
    propsRef,
  );

  // The pointer's travel between a press and its release, anywhere in the window.
  useEffect(() => {
    let press: { x: number; y: number } | null = null;
    const down = (e: globalThis.MouseEvent) => (press = { x: e.clientX, y: e.clientY });
    const up = (e: globalThis.MouseEvent) => {
      if (!press) return;
      propsRef.current.onSelectionDragVector?.(e.clientX - press.x, e.clientY - press.y);
      press = null;
    };
    window.addEventListener("mousedown", down, true);
    window.addEventListener("mouseup", up, true);
    return () => {
      window.removeEventListener("mousedown", down, true);
      window.removeEventListener("mouseup", up, true);
    };
  }, [propsRef]);

  const regionIds = useMemo(() => new Set(regions.map((r) => r.id)), [regions]);
  const isValidConnection = useCallback(
    (c: Connection | GraphEdgeElement) => connectionAllowed(c.source, c.target, regionIds),
    [regionIds],
  );

  const updateMulti = useCallback((next: string[]) => propsRef.current.onMultiSelectionChange(next), [propsRef]);

  const onNodeClick = useCallback(
    (e: Pick<MouseEvent, "shiftKey" | "ctrlKey" | "metaKey">, element: Node) => {
      const p = propsRef.current;
      if (e.shiftKey || e.ctrlKey || e.metaKey) {
        updateMulti(toggleMultiSelection(multi, element.id, p.selectedNodeId, p.selectedRegionId));
        return;
      }
      if (multi.length > 0) updateMulti([]);
      if (element.type === NODE_TYPE) {
        setActiveId(element.id);
        p.onNodeSelect?.(element.data as CardData);
      }
      const region = element.type === REGION_TYPE && p.regions.find((r) => r.id === element.id);
      if (region) p.onRegionSelect?.(region);
    },
    [multi, updateMulti, propsRef],
  );

  const onNodeDragStart = useCallback(
    (_: unknown, element: Node, dragged: Node[]) => {
      setDraggingIds(new Set(dragged.filter((n) => n.type === NODE_TYPE).map((n) => n.id)));
      const region = element.type === REGION_TYPE && propsRef.current.regions.find((r) => r.id === element.id);
      if (element.type !== NODE_TYPE && !region) return;
      if (!region) setActiveId(element.id);
      const selectedCount = flow.getNodes().filter((n) => n.selected).length;
      if (pickUpSelects(!!element.selected, selectedCount)) {
        if (multi.length > 0) updateMulti([]);
        if (region) propsRef.current.onRegionSelect?.(region);
        else propsRef.current.onNodeSelect?.(element.data as CardData);
      }
    },
    [flow, multi, updateMulti, propsRef],
  );

  const { onDrag: onRegionDrag, onDrop: onRegionDrop } = regionCanvas;
  const onNodeDrag = useCallback(
    (_: unknown, _element: Node, dragged: Node[]) => onRegionDrag(dragged),
    [onRegionDrag],
  );
  const dropElements = useCallback(
    (dragged: readonly Node[]) => {
      // Locked regions carry what they hold; the rest of such a drag goes back.
      const drop = onRegionDrop(dragged);
      if (drop.places.size > 0) setBuilt((b) => ({ ...b, nodes: placeElements(b.nodes, drop.places) }));
      if (drop.positions.length > 0) propsRef.current.onNodeMove?.(drop.positions, drop.draggedCardIds);
    },
    [onRegionDrop, propsRef, setBuilt],
  );
  const onNodeDragStop = useCallback(
    (_: unknown, _element: Node, dragged: Node[]) => {
      setDraggingIds(EMPTY_SET);
      dropElements(dragged);
    },
    [dropElements],
  );
  // The topmost drawn card at a screen point at the compact level, or null.
  const drawnCardAt = useCallback(
    (x: number, y: number) => {
      const { active, cardIndex } = pointerInputs.current;
      if (!active || !cardIndex) return null;
      return cardIndex.at(flow.screenToFlowPosition({ x, y }))[0]?.id ?? null;
    },
    [flow],
  );
  // A large selection is dragged as one drawn layer (its cards painted once) and dropped once.
  const layerScene = useRef<(ids: ReadonlySet<string>) => Scene>(() => EMPTY_SCENE);
  const layerDrag = useSelectionDrag<CanvasNode>({
    elements: () => built.nodes,
    cardType: NODE_TYPE,
    readOnly,
    zoom: () => flow.getZoom(),
    snap: (p) => (snapToGrid ? { x: Math.round(p.x / GRID) * GRID, y: Math.round(p.y / GRID) * GRID } : p),
    sceneOf: (ids) => layerScene.current(ids),
    drop: dropElements,
    cardAt: drawnCardAt,
    cards: nodes,
    click: (card, e) => onNodeClick(e, card),
  });
  const layerIds = layerDrag.leftOut;
  const pageLeftOut = layerDrag.pageLeftOut;
  // The dragged cards' records before the drop, whose scene cards the dropped ones keep.
  const draggedCards = layerDrag.drag?.cards;
  const movedFrom = useMemo(
    () => (draggedCards ? new Map([...draggedCards].map(([id, e]) => [id, e.data as TesNode])) : null),
    [draggedCards],
  );

  // Selecting a region's contents: exactly the cards inside it become selected.
  useViewCommands(props.viewCommands, {
    selectRegionNodes: () => {
      const p = propsRef.current;
      const region = p.regions.find((r) => r.id === p.selectedRegionId);
      if (!region) return;
      const inside = nodesInRegion(region, p.nodes);
      setBuilt((b) => ({ ...b, nodes: b.nodes.map((n) => ({ ...n, selected: inside.has(n.id) })) }));
    },
  });
  // Items a session peer has selected carry that peer's colour.
  const { remoteSelections } = usePresenceActions();
  const placedNodes = useMemo(
    () =>
      markRemoteNodes(
        placeElements(built.nodes, regionCanvas.carriedPlaces, regionCanvas.snapBackIds),
        remoteSelections,
      ),
    [built.nodes, regionCanvas.carriedPlaces, regionCanvas.snapBackIds, remoteSelections],
  );
  const markedEdges = useMemo(() => markRemoteEdges(built.edges, remoteSelections), [built.edges, remoteSelections]);

  // The elements last given to the canvas library: it clears the selection of those itself.
  const given = useRef<{ nodes: readonly Node[]; edges: readonly GraphEdgeElement[] }>({ nodes: [], edges: [] });
  // Where the library clears the selection (a click on the empty canvas, the start of a
  // rectangle), the selected elements it was not given are cleared here.
  const deselectUnseen = useCallback(() => {
    const nodes = new Set(given.current.nodes.map((n) => n.id));
    const edges = new Set(given.current.edges.map((e) => e.id));
    setBuilt((b) => {
      const unseen = (el: { id: string; selected?: boolean }, seen: Set<string>) => el.selected && !seen.has(el.id);
      if (!b.nodes.some((n) => unseen(n, nodes)) && !b.edges.some((e) => unseen(e, edges))) return b;
      return {
        ...b,
        nodes: b.nodes.map((n) => (unseen(n, nodes) ? { ...n, selected: false } : n)),
        edges: b.edges.map((e) => (unseen(e, edges) ? { ...e, selected: false } : e)),
      };
    });
  }, [setBuilt]);
  const onPaneClick = useCallback(
    (e: MouseEvent) => {
      // At the compact level a card is drawn before it is a page element: a click that reaches the
      // canvas behind a drawn card (the card not yet on the page, or the press taken for a drag
      // that did not move) is a click on that card.
      const id = drawnCardAt(e.clientX, e.clientY);
      const card = id === null ? undefined : built.nodes.find((n) => n.id === id && n.type === NODE_TYPE);
      if (card) {
        onNodeClick(e, card);
        return;
      }
      if (multi.length > 0) updateMulti([]);
      setActiveId(null);
      deselectUnseen();
      propsRef.current.onPaneClick?.();
    },
    [drawnCardAt, built.nodes, onNodeClick, multi, updateMulti, deselectUnseen, propsRef],
  );

  const onDoubleClick = useCallback(
    (e: MouseEvent) => {
      // Only the canvas's background asks for a new node.
      if (readOnly || !(e.target instanceof Element) || !e.target.classList.contains("react-flow__pane")) return;
      propsRef.current.onPaneDoubleClick?.(flow.screenToFlowPosition({ x: e.clientX, y: e.clientY }));
    },
    [flow, readOnly, propsRef],
  );

  const onMove = useCallback(
    (_: unknown, viewport: Viewport) => {
      propsRef.current.onViewChange(viewport);
    },
    [propsRef],
  );

  // The first show fits every element, also those not yet on the page: once the cards' boxes are there.
  const firstFit = useCallback(() => {
    fitBox(flow, fitBoxes.current.all(), FIRST_FIT_MARGIN);
    propsRef.current.onViewChange(flow.getViewport());
    setFitted(true);
  }, [flow, propsRef]);
  const holdCardsRef = useRef(false);
  const fitPending = useRef(false);
  const onInit = useCallback(() => {
    const p = propsRef.current;
    if (p.screenToFlowRef) p.screenToFlowRef.current = flow.screenToFlowPosition;
    if (holdCardsRef.current) fitPending.current = true;
    else firstFit();
  }, [flow, propsRef, firstFit]);

  // Stable handlers: the canvas re-subscribes when a handler changes.
  const handlers = useMemo(
    () => ({
      onNodeDoubleClick: (_: unknown, n: Node) => {
        if (n.type === NODE_TYPE) propsRef.current.onNodeDoubleClick?.(n.data as CardData);
      },
      onEdgeClick: (e: MouseEvent, edge: GraphEdgeElement) => {
        if (!e.shiftKey && edge.data) propsRef.current.onEdgeSelect?.({ ...edge.data, id: realId(edge.id) });
      },
    }),
    [propsRef],
  );
  const connection = useConnectionDrop({
    screenToFlowPosition: flow.screenToFlowPosition,
    cardClass: `react-flow__node-${NODE_TYPE}`,
    cardIndex: () => pointerInputs.current.cardIndex,
    onConnect: (c) => {
      const p = propsRef.current;
      if (connectionAllowed(c.source, c.target, new Set(p.regions.map((r) => r.id))))
        p.onConnect?.(c.source, c.target, c.sourceHandle, c.targetHandle);
    },
    onConnecting: setConnectingFrom,
  });

  // An edge-end drag that ends without a valid drop deletes the edge; the canvas
  // reports the end either way, so whether it reconnected is tracked here.
  const reconnected = useRef(false);
  const reconnect = useMemo(
    () => ({
      onReconnectStart: () => {
        reconnected.current = false;
      },
      onReconnect: (old: GraphEdgeElement, c: Connection) => {
        reconnected.current = true;
        propsRef.current.onEdgeReconnect?.(
          realId(old.id),
          c.source,
          c.target,
          c.sourceHandle ?? null,
          c.targetHandle ?? null,
        );
      },
      onReconnectEnd: (_: unknown, edge: GraphEdgeElement) => {
        if (!reconnected.current) propsRef.current.onEdgeDelete?.(realId(edge.id));
        reconnected.current = false;
      },
    }),
    [propsRef],
  );

  const counts = useMemo(() => made?.counts ?? edgeCountByNodeId(edges), [edges, made]);
  const [endpointHover] = useState(createEndpointHover);
  useEffect(() => endpointHover.set(hoveredEndpoints(edges, hoveredEdgeId)), [endpointHover, edges, hoveredEdgeId]);
  const { highlightedNodeIds, traceNodeIds, traceEdgeIds, traceSeedId, pinnedExpandIds, expandOverrides } = props;
  const flashingNodeId = props.flashingNodeId ?? null;
  const actions = useMemo(
    () => ({
      togglePin: (id: string) => propsRef.current.onTogglePin?.(id),
      togglePinnedExpand: (id: string) => propsRef.current.onTogglePinnedExpand?.(id),
      updateNoteText: (id: string, text: string) => propsRef.current.onNoteChange?.(id, text),
      toggleRenderMarkdown: (id: string) => propsRef.current.onToggleRenderMarkdown?.(id),
      toggleShowThumbnail: (id: string) => propsRef.current.onToggleShowThumbnail?.(id),
      resizeNode: (id: string, x: number, y: number, w: number, h: number) =>
        propsRef.current.onNodeResize?.(id, x, y, w, h),
    }),
    [propsRef],
  );
  // Which cards and edges are page elements: near the view when zoomed in; at the
  // compact level the ones worked with, over the drawn layer that paints the rest.
  const { expandNodesByDefault, activeParamDefs, edgeRoutingMode } = settings;
  const expandedAtRest = useCallback(
    (n: TesNode) => expandOverrides?.get(n.id) ?? (pinnedExpandIds?.has(n.id) || expandNodesByDefault),
    [expandOverrides, pinnedExpandIds, expandNodesByDefault],
  );
  const zOf = useMemo(() => {
    const sel = nodeSelection;
    return (n: TesNode) => cardZIndex(n, activeId, sel);
    // The click selection's content is in its key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeId, selectionKey]);
  const selectedCards = useSelectedIds(built.nodes, NODE_TYPE);
  const selectedEdges = useSelectedIds(built.edges);
  const urgentCards = useMemo(
    () =>
      new Set(
        [hit.card, ...hit.near, focusedCard, activeId, selectedNodeId, connectingFrom, ...multi, ...draggingIds].filter(
          (id): id is string => id != null,
        ),
      ),
    [hit.card, hit.near, focusedCard, activeId, selectedNodeId, connectingFrom, multi, draggingIds],
  );
  const urgentEdges = useMemo(() => {
    const ids = new Set([hit.edge, hoveredEdgeId, selectedEdgeId].filter((id): id is string => id != null));
    // A dragged card's edges follow it as page elements.
    if (draggingIds.size > 0)
      for (const d of drawnEdges) if (draggingIds.has(d.source) || draggingIds.has(d.target)) ids.add(d.id);
    return ids;
  }, [hit.edge, hoveredEdgeId, selectedEdgeId, draggingIds, drawnEdges]);
  // Whether the mounted area stays put while the view moves (the motion layer stands in), and
  // whether that layer is painted for the view: set by the motion layer's hooks.
  const motionHoldRef = useRef<() => boolean>(() => false);
  const motionReadyRef = useRef<(catchUp: boolean) => boolean>(() => false);
  const liveEdges = late >= LATE_BOUNDS || drawnEdges.length < LATE_FROM ? drawnEdges : NO_EDGES;
  useLayoutEffect(() => {
    holdCardsRef.current = holdCards;
  });
  // Made for the cards of the moment it starts; the boxes follow any change from there.
  const aheadCards = useLatest({ nodes: visibleNodes, sizes, expandedAtRest, paramDefs: activeParamDefs, zOf, counts });
  useEffect(() => {
    if (!holdCards) return;
    const { zOf: z, counts: edgeCounts, ...i } = aheadCards.current;
    return madeInSteps(cardsInParts({ ...i, edgeCounts }, z), setCardsAhead);
  }, [holdCards, aheadCards]);
  const live = useLiveElements({
    nodes: elementNodes,
    cardsAhead: made?.cards ?? cardsAhead,
    drawn: liveEdges,
    edgesAhead: made?.edges ?? edgesAhead,
    regions,
    minimizedRegionIds,
    sizes,
    zOf,
    expandedAtRest,
    paramDefs: activeParamDefs,
    edgeCounts: counts,
    urgentCards,
    urgentEdges,
    selectedCards,
    selectedEdges,
    viewReady: fitted,
    holdWhileMoving: motionHoldRef,
    holdSteps: layerDrag.drag !== null,
  });
  const { lodTier, pageTier } = live;
  // Coming out of the compact level, the layer stays until the full cards are there; the render
  // that meets the new level counts as crossing already, so the scene is not dropped and made again.
  const tierInputs = useMemo(() => ({ lodTier, settled: live.settled }), [lodTier, live.settled]);
  const [{ crossing }] = useFollowingState(() => ({ tier: lodTier, crossing: false }), tierInputs, followCrossing);
  const layerShown = visibleNodes.length > 0 && (lodTier === "compact" || crossing);
  useEffect(() => {
    let timer = 0;
    const flush = () => {
      timer = 0;
      const pending = pendingSizes.current;
      if (pending.size === 0) return;
      pendingSizes.current = new Map();
      setSizes((current) => {
        const changed = [...pending].filter(([id, d]) => {
          const old = current.get(id);
          return !old || Math.abs(old.width - d.width) > 0.5 || Math.abs(old.height - d.height) > 0.5;
        });
        if (changed.length === 0) return current;
        const next = new Map(current);
        for (const [id, d] of changed) next.set(id, d);
        return next;
      });
    };
    scheduleSizes.current = () => {
      if (live.settled && !timer) timer = window.setTimeout(flush, 250);
    };
    scheduleSizes.current();
    return () => clearTimeout(timer);
  }, [live.settled]);
  const endpointIds = useSameSet(
    useMemo(() => hoveredEndpoints(edges, hoveredEdgeId ?? hit.edge), [edges, hoveredEdgeId, hit.edge]),
  );
  const remoteColors = useMemo(
    () => new Map([...remoteSelections].map(([id, r]) => [id, r.color])),
    [remoteSelections],
  );
  const selectedCardSet = useMemo(() => new Set(selectedCards), [selectedCards]);
  const selectedEdgeSet = useMemo(() => new Set(selectedEdges), [selectedEdges]);
  // Dragged cards leave the drawn layer: the page or the drag's own layer draws them meanwhile.
  const leftOut = layerIds.size > 0 ? layerIds : draggingIds;
  const sceneNodes = useMemo(
    () => (leftOut.size > 0 ? visibleNodes.filter((n) => !leftOut.has(n.id)) : visibleNodes),
    [visibleNodes, leftOut],
  );
  const sceneEdges = useMemo(
    () => (leftOut.size > 0 ? drawnEdges.filter((d) => !leftOut.has(d.source) && !leftOut.has(d.target)) : drawnEdges),
    [drawnEdges, leftOut],
  );
  // Made anew whenever the lists are: kept while they hold the same ids, so the scene's cards and edges are kept.
  const sceneCapturedIds = useSameSet(regionCanvas.capturedIds);
  const sceneCapturedEdgeIds = useSameSet(regionCanvas.capturedEdgeIds);
  const sceneInputs = useMemo<Omit<SceneInputs, "nodes" | "drawn">>(
    () => ({
      boxOf: (n) => live.boxes.get(n.id)!,
      boxes: live.boxes,
      zOf,
      regionBoxes: live.regionBoxes,
      mode: edgeRoutingMode,
      values: settings,
      paramDefs: activeParamDefs,
      edgeCounts: counts,
      capturedIds: sceneCapturedIds,
      capturedEdgeIds: sceneCapturedEdgeIds,
      selectedNodeIds: selectedCardSet,
      selectedEdgeIds: selectedEdgeSet,
      highlightedNodeIds: highlightedNodeIds ?? EMPTY_SET,
      traceNodeIds: traceNodeIds ?? EMPTY_SET,
      traceEdgeIds: traceEdgeIds ?? EMPTY_SET,
      traceSeedId: traceSeedId ?? null,
      endpointIds,
      flashingNodeId,
      remoteColors,
      movedFrom,
    }),
    [
      live.boxes,
      zOf,
      live.regionBoxes,
      edgeRoutingMode,
      settings,
      activeParamDefs,
      counts,
      sceneCapturedIds,
      sceneCapturedEdgeIds,
      selectedCardSet,
      selectedEdgeSet,
      highlightedNodeIds,
      traceNodeIds,
      traceEdgeIds,
      traceSeedId,
      endpointIds,
      flashingNodeId,
      remoteColors,
      movedFrom,
    ],
  );
  // A large map's first scene is made in steps before the layer shows it.
  const warmScene = useWarmScene(layerShown, { ...sceneInputs, nodes: sceneNodes, drawn: sceneEdges });
  const layerOn = layerShown && warmScene.ready;
  const [layerPainted, setLayerPainted] = useState(false);
  const onLayerPainted = useCallback(() => setLayerPainted(true), []);
  const waitForLayer = layerShown && !layerPainted;
  // The edges' bounds and index are made ahead in tasks between frames, for the edges of the moment
  // that starts; they join then and follow any change from there.
  const aheadEdges = useLatest({ drawn: drawnEdges, boxes: live.boxes, regionBoxes: live.regionBoxes });
  const edgesLate = liveEdges !== drawnEdges;
  useEffect(() => {
    if (!fitted || late >= LATE_ELEMENTS || waitForLayer) return;
    if (late < LATE_BOUNDS && edgesLate)
      return madeInSteps(edgesInParts(aheadEdges.current), (made) => {
        setEdgesAhead(made);
        setLate(LATE_BOUNDS);
      });
    // The edges' element data is made ahead too, before their elements join.
    if (late === LATE_BOUNDS && elementEdges !== drawnEdges)
      return madeInSteps(
        eachInParts(aheadEdges.current.drawn, (d) => dataOf(d.edge)),
        () => setLate(LATE_ELEMENTS),
      );
    // After a frame, so that a step is not in the task that shows the map or made the last step.
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => setLate(late + 1), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [fitted, late, waitForLayer, edgesLate, aheadEdges, elementEdges, drawnEdges, dataOf]);
  const sceneAhead = made?.scene ?? warmScene.ahead;
  const sceneAll = useMemo(
    () => (layerOn ? { inputs: { ...sceneInputs, nodes: sceneNodes, drawn: sceneEdges }, ahead: sceneAhead } : null),
    [layerOn, sceneInputs, sceneNodes, sceneEdges, sceneAhead],
  );
  // A change of many records that waits has its state made in tasks between frames, for the canvas as it
  // is when the making starts; a newer change stops it and starts its own. The made state joins in one commit.
  const aheadContext = useLatest<AheadContext>({
    hidden,
    hiddenIds,
    boxInputs: { sizes, expandedAtRest, paramDefs: activeParamDefs },
    zOf,
    regionBoxes: live.regionBoxes,
    edgesLive: liveEdges === drawnEdges,
    // The layer shows the new lists when it shows now, or would show any cards (the shown lists may be empty).
    scene: lodTier === "compact" || crossing ? sceneInputs : null,
    leftOut,
  });
  const waiting = held.lists === newest ? null : newest;
  useEffect(() => {
    if (!waiting) return;
    return madeInSteps(madeAhead(waiting, aheadContext.current), (ahead) => setHeld(() => ({ lists: waiting, ahead })));
  }, [waiting, aheadContext, setHeld]);
  const scene = useFollowingState(() => NO_SCENE, sceneAll, followLayerScene)[0].scene;
  // Zoomed in on a large map, while the view pans the cards no one works with and the edges are drawn
  // on a layer of their own and their page elements are hidden (the root's moving class), so a pan
  // repaints one bitmap instead of every card; the page elements are back once the view is still.
  // Cards keep their page elements while it pans when they are worked with, or when the layer cannot
  // paint their look as it is (it paints them roughly only where they have no element).
  const motionOn = lodTier === "full" && !crossing && live.shownCards.size >= MOTION_MIN;
  const notPainted = useMemo(() => {
    const ids = new Set<string>();
    if (!motionOn) return ids;
    for (const n of visibleNodes) {
      const only = onlyCounts(n, settings.getNodeBadge(n)?.label ?? null, activeParamDefs);
      if (!paintsAsOnPage(n, expandedAtRest(n), only)) ids.add(n.id);
    }
    return ids;
  }, [motionOn, visibleNodes, settings, activeParamDefs, expandedAtRest]);
  const keptCards = useMemo(
    () => new Set([...urgentCards, ...selectedCards, ...notPainted]),
    [urgentCards, selectedCards, notPainted],
  );
  const keptShownCards = useSameSet(useMemo(() => setWithin(keptCards, live.shownCards), [keptCards, live.shownCards]));
  // Made only when the layer is painted: at rest, not on every render of a zoom. It paints every
  // edge (while it shows, the page's edges are hidden as a whole, which costs the switch less) and
  // the cards but those kept on the page.
  const motionScene = useMemo(
    () =>
      once((): Scene => {
        if (!motionOn) return EMPTY_SCENE;
        const all = buildScene({ ...sceneInputs, nodes: visibleNodes, drawn: drawnEdges });
        return keptShownCards.size > 0 ? { ...all, cards: all.cards.filter((c) => !keptShownCards.has(c.id)) } : all;
      }),
    [motionOn, sceneInputs, visibleNodes, drawnEdges, keptShownCards],
  );
  useLayoutEffect(() => {
    layerScene.current = (ids) =>
      buildScene({
        ...sceneInputs,
        nodes: visibleNodes.filter((n) => ids.has(n.id)),
        drawn: drawnEdges.filter((d) => ids.has(d.source) && ids.has(d.target)),
      });
  });
  // The canvas library is given the cards and edges on the page (the selected ones
  // among them as far as there is room), and as hidden elements the far ends of shown
  // edges; the rest it never sees, selected or not: the canvas's own lists hold their
  // selection. Both lists are made from the live ids, in the elements' order.
  const edgeOrder = useFollowingState(() => EMPTY_ORDER, markedEdges, followOrder)[0];
  const nodeOrder = useFollowingState(() => EMPTY_ORDER, placedNodes, followOrder)[0];
  const regionElements = useMemo(() => placedNodes.filter((n) => n.type !== NODE_TYPE), [placedNodes]);
  const shownEdges = useMemo(() => {
    const at = inOrder(edgeOrder, live.shownEdges);
    const moving = (e: GraphEdgeElement) => pageLeftOut.has(e.source) || pageLeftOut.has(e.target);
    return at.map((i) =>
      edgeWithLiveness(markedEdges[i], live.shownEdges.has(markedEdges[i].id) && !moving(markedEdges[i])),
    );
  }, [markedEdges, edgeOrder, live.shownEdges, pageLeftOut]);
  const shownNodes = useMemo(() => {
    const ends = new Set<string>();
    for (const e of shownEdges) {
      ends.add(e.source);
      ends.add(e.target);
    }
    const at = inOrder(nodeOrder, live.shownCards, ends);
    return [
      ...regionElements,
      ...at
        .map((i) => placedNodes[i])
        .filter((n) => n.type === NODE_TYPE)
        .map((n) => {
          const shown = live.shownCards.has(n.id) && !pageLeftOut.has(n.id);
          const box = live.boxes.get(n.id);
          const e = shown && pageTier === "compact" ? shownAtOnce(n, box) : nodeWithLiveness(n, shown, box);
          return keptCards.has(e.id) ? kept(e) : e;
        }),
    ];
  }, [
    placedNodes,
    nodeOrder,
    regionElements,
    shownEdges,
    live.shownCards,
    live.boxes,
    pageTier,
    pageLeftOut,
    keptCards,
  ]);
  useLayoutEffect(() => {
    given.current = { nodes: shownNodes, edges: shownEdges };
  });
  useLayoutEffect(() => {
    fitBoxes.current = {
      all: () => unionBox([...live.boxes.values(), ...live.regionBoxes.values()]),
      selectedCards: () =>
        unionBox(selectedCards.map((id) => live.boxes.get(id)).filter((b): b is Box => b !== undefined)),
    };
    const fit = heldFit.current;
    if (fit && !behind.current) {
      heldFit.current = null;
      fit();
    }
  });
  useLayoutEffect(() => {
    if (!fitPending.current || holdCards) return;
    fitPending.current = false;
    firstFit();
  }, [holdCards, firstFit]);
  // The selection as the canvas holds it, reported when it changes.
  const selectedRegions = useSelectedIds(built.nodes, REGION_TYPE);
  useEffect(() => {
    propsRef.current.onSelectionChange?.([...selectedRegions, ...selectedCards], selectedEdges.map(realId));
  }, [selectedCards, selectedRegions, selectedEdges, propsRef]);
  useLayoutEffect(() => {
    pointerInputs.current = {
      active: lodTier === "compact",
      connecting: connectingFrom !== null,
      cardIndex: live.cardIndex,
      edgeIndex: live.edgeIndex,
      scene,
    };
  });
  const minimapShown = late >= LATE_BOUNDS || visibleNodes.length < LATE_FROM;
  const minimapInputs = useMemo(
    () => ({
      regions: minimapShown ? regions : NO_REGIONS,
      regionBoxes: live.regionBoxes,
      nodes: minimapShown ? visibleNodes : NO_NODES,
      boxes: live.boxes,
      colorOf: getNodeColor,
    }),
    [minimapShown, regions, visibleNodes, live.boxes, live.regionBoxes, getNodeColor],
  );
  const minimapItems = useFollowingState(() => NO_MINIMAP, minimapInputs, followMinimap)[0].items;
  const { capturedIds, capturedEdgeIds, regionDragOffset } = regionCanvas;
  const context = useMemo<CanvasContextValue>(
    () => ({
      ...DEFAULT_CANVAS_CONTEXT,
      ...actions,
      capturedIds,
      capturedEdgeIds,
      regionDragOffset,
      highlightedNodeIds: highlightedNodeIds ?? EMPTY_SET,
      traceNodeIds: traceNodeIds ?? EMPTY_SET,
      traceEdgeIds: traceEdgeIds ?? EMPTY_SET,
      traceSeedId: traceSeedId ?? null,
      edgeCountByNodeId: counts,
      endpointHover,
      pinnedNodeIds,
      pinnedExpandIds: pinnedExpandIds ?? EMPTY_SET,
      expandOverrides: expandOverrides ?? EMPTY_MAP,
      connectingFromNodeId: connectingFrom,
      flashingNodeId,
      lodTier: pageTier,
      readOnly,
    }),
    [
      actions,
      capturedIds,
      capturedEdgeIds,
      regionDragOffset,
      counts,
      endpointHover,
      pinnedNodeIds,
      connectingFrom,
      readOnly,
      highlightedNodeIds,
      traceNodeIds,
      traceEdgeIds,
      traceSeedId,
      pinnedExpandIds,
      expandOverrides,
      flashingNodeId,
      pageTier,
    ],
  );

  // A card holding the focus (a note being edited) stays a page element.
  const onFocusIn = useCallback((e: React.FocusEvent) => {
    const id = e.target instanceof Element ? e.target.closest(".react-flow__node")?.getAttribute("data-id") : null;
    setFocusedCard(id ?? null);
  }, []);
  const onFocusOut = useCallback((e: React.FocusEvent) => {
    if (!(e.relatedTarget instanceof Element && e.currentTarget.contains(e.relatedTarget))) setFocusedCard(null);
  }, []);
  // At the compact level most cards are not on the page, so the marquee's cards
  // come from the spatial index: every card the rectangle touches.
  const marqueeStart = useRef<{ x: number; y: number } | null>(null);
  const lastPress = useRef<{ x: number; y: number } | null>(null);
  const { onPointerDownCapture: onLayerPress } = layerDrag;
  const onPress = useCallback(
    (e: PointerEvent) => {
      lastPress.current = { x: e.clientX, y: e.clientY };
      onLayerPress(e);
    },
    [onLayerPress],
  );
  const marquee = useMemo(
    () => ({
      onStart: (e: MouseEvent) => {
        deselectUnseen();
        // The rectangle starts where the button went down, before the drag was recognised.
        const at = lastPress.current ?? { x: e.clientX, y: e.clientY };
        marqueeStart.current = flow.screenToFlowPosition(at);
      },
      onEnd: (e: MouseEvent) => {
        const start = marqueeStart.current;
        marqueeStart.current = null;
        const { active, cardIndex } = pointerInputs.current;
        if (!start || !active || !cardIndex) return;
        const end = flow.screenToFlowPosition({ x: e.clientX, y: e.clientY });
        const rect = {
          x: Math.min(start.x, end.x),
          y: Math.min(start.y, end.y),
          width: Math.abs(end.x - start.x),
          height: Math.abs(end.y - start.y),
        };
        const inside = new Set(cardIndex.touching(rect).map((i) => i.id));
        setBuilt((b) => ({
          ...b,
          nodes: b.nodes.map((n) =>
            n.type !== NODE_TYPE || !!n.selected === inside.has(n.id) ? n : { ...n, selected: inside.has(n.id) },
          ),
          edges: b.edges.map((ed) => {
            const on = inside.has(ed.source) || inside.has(ed.target);
            return !!ed.selected === on ? ed : { ...ed, selected: on };
          }),
        }));
      },
    }),
    [flow, setBuilt, deselectUnseen],
  );
  const rootRef = useRef<HTMLDivElement>(null);
  useFarClass(rootRef);
  useMotionLayer(rootRef, motionOn, motionReadyRef, motionHoldRef);
  const motionShowingRef = useRef(
    () => rootRef.current?.matches(".graph-canvas--moving, .graph-canvas--mounting") ?? false,
  );
  useLayoutEffect(() => {
    rootRef.current?.classList.toggle("graph-canvas--motion", motionOn);
    // Until the cards the view came to are page elements, the layer shows under them.
    rootRef.current?.classList.toggle("graph-canvas--mounting", motionOn && !live.settled);
  }, [motionOn, live.settled]);
  const empty = nodes.length === 0 && regions.length === 0;
  return (
    <CanvasContext.Provider value={context}>
      <div
        ref={rootRef}
        className="graph-canvas"
        onDoubleClick={onDoubleClick}
        onPointerDownCapture={onPress}
        onPointerMove={pointer.onPointerMove}
        onPointerLeave={pointer.onPointerLeave}
        onFocus={onFocusIn}
        onBlur={onFocusOut}
      >
        <ReactFlow<CanvasNode, GraphEdgeElement>
          nodes={shownNodes}
          edges={shownEdges}
          nodeTypes={NODE_TYPES}
          edgeTypes={EDGE_TYPES}
          onNodesChange={onNodesChange}
          onEdgesChange={onEdgesChange}
          onNodeClick={onNodeClick}
          onNodeDoubleClick={handlers.onNodeDoubleClick}
          onEdgeClick={handlers.onEdgeClick}
          onNodeDragStart={onNodeDragStart}
          onNodeDrag={onNodeDrag}
          onNodeDragStop={onNodeDragStop}
          onPaneClick={onPaneClick}
          onPaneContextMenu={menus.handlers.onPaneContextMenu}
          onNodeContextMenu={menus.handlers.onNodeContextMenu}
          onEdgeContextMenu={menus.handlers.onEdgeContextMenu}
          onConnect={connection.onConnect}
          onReconnectStart={reconnect.onReconnectStart}
          onReconnect={reconnect.onReconnect}
          onReconnectEnd={reconnect.onReconnectEnd}
          onConnectStart={connection.onConnectStart}
          onConnectEnd={connection.onConnectEnd}
          onMove={onMove}
          onMoveEnd={onMove}
          onInit={onInit}
          isValidConnection={isValidConnection}
          nodesDraggable={!readOnly}
          nodesConnectable={!readOnly}
          connectionMode={ConnectionMode.Loose}
          selectionOnDrag
          selectionMode={SelectionMode.Partial}
          selectionKeyCode={null}
          multiSelectionKeyCode={MULTI_KEYS}
          panOnDrag={PAN_BUTTONS}
          elevateNodesOnSelect={false}
          elevateEdgesOnSelect={false}
          zIndexMode="manual"
          onSelectionStart={marquee.onStart}
          connectionRadius={lodTier === "compact" ? COMPACT_CONNECTION_RADIUS : CONNECTION_RADIUS}
          onSelectionEnd={marquee.onEnd}
          minZoom={MIN_ZOOM}
          maxZoom={MAX_ZOOM}
          snapToGrid={snapToGrid}
          snapGrid={SNAP}
          deleteKeyCode={null}
          zoomOnDoubleClick={false}
          defaultEdgeOptions={NEW_EDGES}
          proOptions={{ hideAttribution: true }}
        >
          <Background gap={GRID} size={1} color="#282828" />
          <Controls />
          <CompactLayer
            scene={scene}
            shown={layerOn}
            standIn={lodTier === "full"}
            onPainted={layerPainted ? undefined : onLayerPainted}
            held={!!layerDrag.drag && !layerDrag.drag.shown && !layerDrag.drag.landed}
          />
          <CompactLayer
            scene={motionScene}
            shown={motionOn}
            standIn={false}
            className="motion-layer"
            text
            warmLead={MOTION_LEAD}
            readyRef={motionReadyRef}
            showingRef={motionShowingRef}
          />
          <DragLayer
            scene={layerDrag.drag?.scene ?? null}
            canvasRef={layerDrag.layerRef}
            onPainted={layerDrag.onPainted}
          />
          <CanvasMinimap items={minimapItems} maskColor="rgba(15,15,15,0.85)" />
          {props.inSession && <PresenceCursors />}
          {props.inSession && <MinimapCursors />}
        </ReactFlow>
        {empty && (
          <div className="canvas-empty">
            Double-click the canvas or press <b>N</b> to add a node · right-click for more
          </div>
        )}
        <EdgeWeightLegend edges={edges} />
        {menus.menu}
        {apiEnabled && (
          <div className="api-status-badge" title="HTTP API enabled — listening on 127.0.0.1:57321">
            <span className="api-status-badge__dot" />
            API
          </div>
        )}
      </div>
    </CanvasContext.Provider>
  );
}
