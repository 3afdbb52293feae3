// The canvas's page elements at any size of map: the level of detail from the
// view, the area whose cards and edges exist zoomed in, the cards and edges a
// person works with at the compact level, and the steps that mount them.

import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { TesNode, TesRegion } from "../api/types";
import { REGION_HEADER } from "../regions/geometry";
import { edgeCurveBounds, estimateCardSize, sameSizeFields } from "./cardBoxes";
import { countItems, paramRows } from "./cardContent";
import { kindInfo } from "./nodeHelpers";
import type { DrawnEdge, LodTier } from "./canvasLogic";
import { lodTierOf } from "./canvasLogic";
import { currentView } from "./CompactLayer";
import type { NodeParamDef } from "../api/types";
import { FIRST_BUDGET, keepArea, mountArea, nextBudget, stepMounted } from "./liveElements";
import { sameBox, SpatialIndex, type Box, type IndexedItem } from "./spatialIndex";
import {
  changeCap,
  changedKeys,
  changedSince,
  changedSpan,
  edgesTouching,
  LayeredMap,
  noteStep,
  outsideOf,
  sameDrawnEdge,
  spanSize,
  type Span,
} from "./listChanges";
import { useFollowingState } from "../util/useFollowingState";
import { sameMembers } from "../store/itemSets";
import { viewBox } from "./compactScene";
import { timed } from "../util/timed";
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
  /** The cards' boxes and index made ahead (see `cardsInParts`): followed from when the cards join an empty list. */
  cardsAhead?: CardsAhead | null;
  /** The edges' bounds and index made ahead (see `edgesInParts`): followed from when the edges join an empty list. */
  edgesAhead?: EdgeState | null;
  /** Whether the area may follow a pan only once the view has been still a moment (the motion layer draws meanwhile). */
  holdWhileMoving?: { readonly current: () => boolean };
  /** While set, the mounted cards and edges stay as they are (a drag of a large selection goes on). */
  holdSteps?: boolean;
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
  // A closed standard card's estimate reads neither its parameter rows nor its counts.
  const detailed = open || kindInfo(node.kind).layout !== "standard";
  const size = estimateCardSize(node, {
    detailsOpen: open,
    paramRows: detailed ? paramRows(node, defs).length : 0,
    hasCounts: detailed && countItems(node, count, false).length > 0,
  });
  estimates.set(node, { open, defs, count, size });
  return size;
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
  const changed = new Set<string>();
  for (const node of nodes) {
    const old = last.get(node.id);
    const box = boxOf(node, sizes.get(node.id) ?? estimate(node), old);
    if (box !== old) changed.add(node.id);
    map.set(node.id, box);
  }
  if (sameEntries(last, map)) return last;
  // What follows the boxes makes again only the changed ones, when they are few.
  if (changed.size + Math.max(0, last.size - nodes.length) <= changeCap(nodes.length)) {
    for (const id of last.keys()) if (!map.has(id)) changed.add(id);
    if (changed.size <= changeCap(nodes.length)) noteStep(map, last, changed);
  }
  return map;
}

/** The card's box, the old one while its place and size are the same. */
function boxOf(node: TesNode, size: Size, old: Box | undefined): Box {
  if (old && old.x === node.x && old.y === node.y && old.width === size.width && old.height === size.height) return old;
  return { x: node.x, y: node.y, width: size.width, height: size.height };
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

export interface BoxInputs {
  nodes: readonly TesNode[];
  sizes: ReadonlyMap<string, Size>;
  expandedAtRest: (node: TesNode) => boolean;
  paramDefs: readonly NodeParamDef[];
  edgeCounts: ReadonlyMap<string, number>;
}

/** The cards' boxes with the inputs they were made from. */
export interface BoxState extends BoxInputs {
  boxes: ReadonlyMap<string, Box>;
}

export const NO_BOXES: BoxState = {
  nodes: [],
  sizes: new Map(),
  expandedAtRest: () => false,
  paramDefs: [],
  edgeCounts: new Map(),
  boxes: new Map(),
};

/**
 * The boxes brought up to date: a change of a few records (and of a few measured sizes and edge counts)
 * makes those boxes alone, in a copy of the last map; the change is noted, so what follows the boxes
 * can ask which ones changed.
 */
/** The estimate of a card's size for the inputs. */
function estimator({ expandedAtRest, paramDefs, edgeCounts }: BoxInputs): (node: TesNode) => Size {
  return (node) => estimateOf(node, expandedAtRest(node), paramDefs, edgeCounts.get(node.id) ?? 0);
}

/**
 * The boxes of the same cards in the same order when records changed only where their sizes do not read
 * them (a drop of many moved cards): each keeps its size at its record's place. Null otherwise.
 */
export function movedBoxes(last: BoxState, i: BoxInputs): BoxState | null {
  const { nodes } = i;
  if (last.nodes.length !== nodes.length || last.sizes !== i.sizes || last.edgeCounts !== i.edgeCounts) return null;
  if (last.expandedAtRest !== i.expandedAtRest || last.paramDefs !== i.paramDefs) return null;
  const boxes = new Map<string, Box>();
  for (let k = 0; k < nodes.length; k++) {
    const n = nodes[k];
    const before = last.nodes[k];
    const old = last.boxes.get(n.id);
    if (!old || before.id !== n.id || (before !== n && !sameSizeFields(before, n))) return null;
    boxes.set(n.id, old.x === n.x && old.y === n.y ? old : { ...old, x: n.x, y: n.y });
  }
  return { ...i, boxes };
}

export function followBoxes(last: BoxState, i: BoxInputs): BoxState {
  const { nodes, sizes, expandedAtRest, paramDefs, edgeCounts } = i;
  if (
    last.nodes === nodes &&
    last.sizes === sizes &&
    last.expandedAtRest === expandedAtRest &&
    last.paramDefs === paramDefs &&
    last.edgeCounts === edgeCounts
  )
    return last;
  const estimate = estimator(i);
  const whole = (): BoxState => ({ ...i, boxes: cardBoxes(nodes, last.boxes, estimate, sizes) });
  if (last.nodes.length === 0 || last.expandedAtRest !== expandedAtRest || last.paramDefs !== paramDefs) return whole();
  const span = changedSpan(last.nodes, nodes);
  const cap = changeCap(nodes.length);
  if (spanSize(span) > cap) return movedBoxes(last, i) ?? whole();
  // The records to make boxes for: the changed stretch's, then those whose sizes or edge counts changed.
  const records = new Map<string, TesNode | null>();
  if (span) {
    for (let k = span.start; k < span.lastEnd; k++) records.set(last.nodes[k].id, null);
    for (let k = span.start; k < span.nextEnd; k++) records.set(nodes[k].id, nodes[k]);
  }
  const others = changedKeys(last.edgeCounts, edgeCounts, changedKeys(last.sizes, sizes));
  for (const id of records.keys()) others.delete(id);
  if (records.size + others.size > cap) return whole();
  if (others.size > 0) for (const n of nodes) if (others.has(n.id)) records.set(n.id, n);
  const changes = new Map<string, Box | undefined>();
  for (const [id, node] of records) {
    const old = last.boxes.get(id);
    const box = node ? boxOf(node, sizes.get(id) ?? estimate(node), old) : undefined;
    if (box !== old) changes.set(id, box);
  }
  const changed = new Set(changes.keys());
  const made = changes.size > 0 ? LayeredMap.changed(last.boxes, changes) : last.boxes;
  noteStep(made, last.boxes, changed);
  return { ...i, boxes: made };
}

export interface CardIndexInputs {
  nodes: readonly TesNode[];
  boxes: ReadonlyMap<string, Box>;
  zOf: (node: TesNode) => number;
}

export interface CardIndexState extends CardIndexInputs {
  index: SpatialIndex;
}

export const NO_CARD_INDEX: CardIndexState = { nodes: [], boxes: new Map(), zOf: () => 0, index: new SpatialIndex([]) };

/** Fresh orders for `count` items between two orders (either end open), or null when there is no room. */
function ordersBetween(lo: number | undefined, hi: number | undefined, count: number): number[] | null {
  const out: number[] = [];
  for (let j = 0; j < count; j++) {
    const o =
      lo !== undefined && hi !== undefined
        ? lo + ((hi - lo) * (j + 1)) / (count + 1)
        : lo !== undefined
          ? lo + j + 1
          : (hi ?? count) - (count - j);
    if ((j > 0 && o <= out[j - 1]) || (lo !== undefined && o <= lo) || (hi !== undefined && o >= hi)) return null;
    out.push(o);
  }
  return out;
}

/**
 * An index over items of a list, patched for a changed stretch of the list and for items outside it
 * whose boxes changed: the stretch's items leave and come back at fresh orders between their
 * neighbours', the others keep theirs. Null when the orders leave no room (the index is made whole).
 */
function patchIndex<R>(
  index: SpatialIndex,
  last: readonly R[],
  next: readonly R[],
  span: Span | null,
  outside: readonly R[],
  item: (r: R) => IndexedItem | null,
  lastEntry: (r: R) => { id: string; box: Box } | null,
): SpatialIndex | null {
  const removed: { id: string; box: Box }[] = [];
  const added: { item: IndexedItem; order: number }[] = [];
  if (span) {
    const orderAt = (k: number, step: number) => {
      for (; k >= 0 && k < last.length; k += step) {
        const e = lastEntry(last[k]);
        const o = e ? index.orderOf(e.id, e.box) : undefined;
        if (o !== undefined) return o;
      }
      return undefined;
    };
    const items = next.slice(span.start, span.nextEnd).map(item);
    const orders = ordersBetween(orderAt(span.start - 1, -1), orderAt(span.lastEnd, 1), items.length);
    if (!orders) return null;
    for (let k = span.start; k < span.lastEnd; k++) {
      const e = lastEntry(last[k]);
      if (e) removed.push(e);
    }
    items.forEach((it, j) => it && added.push({ item: it, order: orders[j] }));
  }
  for (const r of outside) {
    const e = lastEntry(r);
    const it = item(r);
    const order = e ? index.orderOf(e.id, e.box) : undefined;
    if (e) removed.push(e);
    if (it && order !== undefined) added.push({ item: it, order });
    else if (it) return null;
  }
  return index.patched(removed, added);
}

/** Whether a span replaces each item by one that `same` matches, in place. */
function sameItemsIn<R>(span: Span, last: readonly R[], next: readonly R[], same: (a: R, b: R) => boolean): boolean {
  if (span.lastEnd !== span.nextEnd) return false;
  for (let k = span.start; k < span.nextEnd; k++) if (!same(last[k], next[k])) return false;
  return true;
}

/** The records outside the span of the next list that `touched` picks. */
function outsideSpan<R>(list: readonly R[], span: Span | null, touched: (r: R) => boolean): R[] {
  const out: R[] = [];
  for (let k = 0; k < list.length; k++) {
    if (span && k === span.start && span.nextEnd > span.start) {
      k = span.nextEnd - 1;
      continue;
    }
    if (touched(list[k])) out.push(list[k]);
  }
  return out;
}

/** The cards' boxes and index made ahead for a list of cards (see `cardsInParts`). */
export interface CardsAhead {
  boxes: BoxState;
  cards: CardIndexState;
}

/** How many cards or edges are made between two yields of the `…InParts` makers. */
const PART = 500;

/** The cards' boxes and index for the inputs, made a part at a time: it yields after each part. */
export function* cardsInParts(i: BoxInputs, zOf: (node: TesNode) => number): Generator<void, CardsAhead> {
  const { nodes, sizes } = i;
  const estimate = estimator(i);
  const boxes = new Map<string, Box>();
  for (let k = 0; k < nodes.length; k++) {
    const n = nodes[k];
    boxes.set(n.id, boxOf(n, sizes.get(n.id) ?? estimate(n), undefined));
    if (k % PART === PART - 1) yield;
  }
  const items = nodes.map((n) => ({ id: n.id, box: boxes.get(n.id)!, z: zOf(n) }));
  const index = yield* SpatialIndex.inParts(items, PART);
  return { boxes: { ...i, boxes }, cards: { nodes, boxes, zOf, index } };
}

/** The cards' index brought up to date: a few changed records or boxes are taken out and put in again. */
export function followCardIndex(last: CardIndexState, i: CardIndexInputs): CardIndexState {
  const { nodes, boxes, zOf } = i;
  if (last.nodes === nodes && last.boxes === boxes && last.zOf === zOf) return last;
  const item = (n: TesNode) => ({ id: n.id, box: boxes.get(n.id)!, z: zOf(n) });
  const whole = (): CardIndexState => ({ ...i, index: new SpatialIndex(nodes.map(item)) });
  const changed = changedSince(last.boxes, boxes);
  if (last.nodes.length === 0 || last.zOf !== zOf || !changed) return whole();
  let span = changedSpan(last.nodes, nodes);
  if (spanSize(span) + changed.size > changeCap(nodes.length)) return whole();
  // Records changed in place that keep their boxes and levels (a recolour) leave the index as it is.
  if (span && sameItemsIn(span, last.nodes, nodes, (a, b) => a.id === b.id && !changed.has(b.id) && zOf(a) === zOf(b)))
    span = null;
  if (!span && changed.size === 0) return { ...i, index: last.index };
  const rest = outsideOf(changed, nodes, span, (n) => n.id);
  const outside = rest.size === 0 ? [] : outsideSpan(nodes, span, (n) => rest.has(n.id));
  const lastEntry = (n: TesNode) => {
    const box = last.boxes.get(n.id);
    return box ? { id: n.id, box } : null;
  };
  const index = patchIndex(last.index, last.nodes, nodes, span, outside, item, lastEntry);
  return index ? { ...i, index } : whole();
}

export interface EdgeInputs {
  drawn: readonly DrawnEdge[];
  boxes: ReadonlyMap<string, Box>;
  regionBoxes: ReadonlyMap<string, Box>;
}

/** The drawn edges' bounds by id (edges with an end not drawn left out) and their index. */
export interface EdgeState extends EdgeInputs {
  bounds: ReadonlyMap<string, Box>;
  index: SpatialIndex;
}

export const NO_EDGES: EdgeState = {
  drawn: [],
  boxes: new Map(),
  regionBoxes: new Map(),
  bounds: new Map(),
  index: new SpatialIndex([]),
};

/** An edge's bounds between its ends' boxes; null when an end is not drawn. */
function edgeBound({ boxes, regionBoxes }: EdgeInputs, d: DrawnEdge): Box | null {
  const a = boxes.get(d.source) ?? regionBoxes.get(d.source);
  const b = boxes.get(d.target) ?? regionBoxes.get(d.target);
  return a && b ? edgeCurveBounds(d.edge, a, b) : null;
}

/** How a card's box moved between two maps: by an offset at the same size, or null. */
function boxShift(a: Box | undefined, b: Box | undefined): { dx: number; dy: number } | null {
  if (!a || !b || a.width !== b.width || a.height !== b.height) return null;
  return { dx: b.x - a.x, dy: b.y - a.y };
}

/**
 * An edge's last bound moved by the offset both its ends moved by, when they moved alike and no
 * bend point holds the edge in place; null when the bound is to be made again.
 */
export function shiftedBound(last: EdgeState, boxes: ReadonlyMap<string, Box>): (d: DrawnEdge) => Box | null {
  return (d) => {
    const old = last.bounds.get(d.id);
    if (!old || (d.edge.waypoints?.length ?? 0) > 0) return null;
    const end = (id: string) =>
      boxes.has(id) || last.boxes.has(id) ? boxShift(last.boxes.get(id), boxes.get(id)) : ZERO;
    const a = end(d.source);
    const b = end(d.target);
    if (!a || !b || a.dx !== b.dx || a.dy !== b.dy) return null;
    return a.dx === 0 && a.dy === 0 ? old : { ...old, x: old.x + a.dx, y: old.y + a.dy };
  };
}
const ZERO = { dx: 0, dy: 0 };

/** The edges' bounds and index for the inputs, made a part at a time: it yields after each part. */
export function* edgesInParts(i: EdgeInputs): Generator<void, EdgeState> {
  const bounds = new Map<string, Box>();
  for (let k = 0; k < i.drawn.length; k++) {
    const box = edgeBound(i, i.drawn[k]);
    if (box) bounds.set(i.drawn[k].id, box);
    if (k % PART === PART - 1) yield;
  }
  const items = [...bounds].map(([id, box]) => ({ id, box, z: 0 }));
  const index = yield* SpatialIndex.inParts(items, PART);
  return { ...i, bounds, index };
}

/**
 * The edges' bounds and index brought up to date: the edges of a changed stretch of the drawn list and
 * those whose ends' boxes changed are made again, the rest are kept.
 */
export function followEdges(last: EdgeState, i: EdgeInputs): EdgeState {
  const { drawn, boxes, regionBoxes } = i;
  if (last.drawn === drawn && last.boxes === boxes && last.regionBoxes === regionBoxes) return last;
  const boundOf = (d: DrawnEdge) => edgeBound(i, d);
  const whole = (): EdgeState => {
    const bounds = new Map<string, Box>();
    // The same edges between ends moved alike (a selection dragged as one) are moved with them.
    const shifted = last.drawn === drawn && last.regionBoxes === regionBoxes ? shiftedBound(last, boxes) : null;
    for (const d of drawn) {
      const box = shifted?.(d) ?? boundOf(d);
      if (box) bounds.set(d.id, box);
    }
    const kept = sameEntries(last.bounds, bounds) ? last.bounds : bounds;
    const index =
      kept === last.bounds ? last.index : new SpatialIndex([...kept].map(([id, box]) => ({ id, box, z: 0 })));
    return { ...i, bounds: kept, index };
  };
  const changed = changedSince(last.boxes, boxes);
  if (last.drawn.length === 0 || last.regionBoxes !== regionBoxes || !changed) return whole();
  let span = changedSpan(last.drawn, drawn, sameDrawnEdge);
  if (spanSize(span) > changeCap(drawn.length)) return whole();
  // Records changed in place whose bounds stay (a recolour) leave the bounds and the index as they are.
  const sameBounds = (a: DrawnEdge, b: DrawnEdge) => {
    const old = last.bounds.get(a.id);
    const box = boundOf(b);
    return a.id === b.id && (old === box || (!!old && !!box && sameBox(old, box)));
  };
  if (span && sameItemsIn(span, last.drawn, drawn, sameBounds)) span = null;
  const inSpan = (k: number) => !!span && k >= span.start && k < span.nextEnd;
  const outside = edgesTouching(drawn, changed, last.boxes, last.drawn.length - last.bounds.size)
    .filter((k) => !inSpan(k))
    .map((k) => drawn[k]);
  if (!span && outside.length === 0) return { ...i, bounds: last.bounds, index: last.index };
  const made = (d: DrawnEdge) => {
    const box = boundOf(d);
    return box ? { id: d.id, box, z: 0 } : null;
  };
  const lastEntry = (d: DrawnEdge) => {
    const box = last.bounds.get(d.id);
    return box ? { id: d.id, box } : null;
  };
  const index = patchIndex(last.index, last.drawn, drawn, span, outside, made, lastEntry);
  if (!index) return whole();
  const changes = new Map<string, Box | undefined>();
  if (span) for (let k = span.start; k < span.lastEnd; k++) changes.set(last.drawn[k].id, undefined);
  for (const d of span ? [...drawn.slice(span.start, span.nextEnd), ...outside] : outside)
    changes.set(d.id, boundOf(d) ?? undefined);
  return { ...i, bounds: LayeredMap.changed(last.bounds, changes), index };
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

// The cards and edges follow from a state made ahead for them, when there is one: when they join an empty
// list (a list that stays empty does not: following it again would start from that state again each time),
// and when they are the very list the state was made for while the last state's is another.
export const fromAhead = (last: readonly unknown[], now: readonly unknown[], made: readonly unknown[] | undefined) =>
  (last.length === 0 && now.length > 0) || (made === now && last !== now);
export const timedBoxes = (last: BoxState, i: BoxInputs & { ahead?: CardsAhead | null }) =>
  timed("boxes", () =>
    followBoxes(i.ahead && fromAhead(last.nodes, i.nodes, i.ahead.boxes.nodes) ? i.ahead.boxes : last, i),
  );
export const timedCardIndex = (last: CardIndexState, i: CardIndexInputs & { ahead?: CardsAhead | null }) =>
  timed("cardIndex", () =>
    followCardIndex(i.ahead && fromAhead(last.nodes, i.nodes, i.ahead.cards.nodes) ? i.ahead.cards : last, i),
  );
export const timedEdges = (last: EdgeState, i: EdgeInputs & { ahead?: EdgeState | null }) =>
  timed("edges", () => followEdges(i.ahead && fromAhead(last.drawn, i.drawn, i.ahead.drawn) ? i.ahead : last, i));

export function useLiveElements(inputs: LiveInputs): Live {
  const { viewportStore } = useReactFlowStoreApi();
  const { viewReady = true, holdWhileMoving, holdSteps = false } = inputs;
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

  const { nodes, sizes, expandedAtRest, paramDefs, edgeCounts, cardsAhead } = inputs;
  const boxInputs = useMemo(
    () => ({ nodes, sizes, expandedAtRest, paramDefs, edgeCounts, ahead: cardsAhead }),
    [nodes, sizes, expandedAtRest, paramDefs, edgeCounts, cardsAhead],
  );
  const { boxes } = useFollowingState(() => NO_BOXES, boxInputs, timedBoxes)[0];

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
  const cardInputs = useMemo(() => ({ nodes, boxes, zOf, ahead: cardsAhead }), [nodes, boxes, zOf, cardsAhead]);
  const cardIndex = useFollowingState(() => NO_CARD_INDEX, cardInputs, timedCardIndex)[0].index;
  const { edgesAhead: ahead } = inputs;
  const edgeInputs = useMemo(() => ({ drawn, boxes, regionBoxes, ahead }), [drawn, boxes, regionBoxes, ahead]);
  const { bounds: edgeBounds, index: edgeIndex } = useFollowingState(() => NO_EDGES, edgeInputs, timedEdges)[0];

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
    if (noView || holdSteps) return;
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
    holdSteps,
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
