// The compact level's scene from the canvas's state: the cards in their stacking
// order with their marks, the edges routed as the page elements route them.

import type { TesEdge, TesNode } from "../api/types";
import { labelDropsBelowHandle, routeEdge, type RoutingMode } from "../edges/routing";
import { dashPattern, edgeStroke, labelBox, strokeWidthPx } from "../edges/edgeLook";
import type { ValueFunctions } from "../settings/values";
import { edgeCurveBounds, handlePoint } from "./cardBoxes";
import { cardDescription, countItems, paramRows } from "./cardContent";
import { onlyCounts } from "./cardText";
import type { DrawnEdge } from "./canvasLogic";
import { noteSceneStep, type CardRing, type Scene, type SceneCard, type SceneEdge } from "./compactScene";
import { displayLabel, kindInfo, sameButPlace } from "./nodeHelpers";
import type { NodeParamDef } from "../api/types";
import { sameBox, unionBox, type Box } from "./spatialIndex";
import {
  changeCap,
  changedKeys,
  changedSince,
  changedSpan,
  edgesTouching,
  outsideOf,
  sameDrawnEdge,
  spanSize,
  type Span,
} from "./listChanges";

const TITLE_CHAR = 6.6;
const DETAIL_CHAR = 5.6;

export interface SceneInputs {
  nodes: readonly TesNode[];
  /** Each card's box: its last measured size or an estimate. */
  boxOf: (node: TesNode) => Box;
  /**
   * The same boxes as a map, when the canvas keeps one (its changes noted, see listChanges): a scene
   * followed from the last one then makes only the cards and edges whose records or boxes changed.
   */
  boxes?: ReadonlyMap<string, Box>;
  zOf: (node: TesNode) => number;
  /** Region frames, for edges redirected to a minimised region. */
  regionBoxes: ReadonlyMap<string, Box>;
  drawn: readonly DrawnEdge[];
  mode: RoutingMode;
  values: Pick<
    ValueFunctions,
    "getNodeColor" | "getNodeBadge" | "getEdgeColor" | "getEdgeWidth" | "getEdgeStyle" | "getEdgeArrow" | "getEdgeLabel"
  >;
  paramDefs: readonly NodeParamDef[];
  edgeCounts: ReadonlyMap<string, number>;
  capturedIds: ReadonlySet<string>;
  /** Edges whose two ends a locked region holds: their label box carries the lock badge. */
  capturedEdgeIds: ReadonlySet<string>;
  selectedNodeIds: ReadonlySet<string>;
  selectedEdgeIds: ReadonlySet<string>;
  highlightedNodeIds: ReadonlySet<string>;
  traceNodeIds: ReadonlySet<string>;
  traceEdgeIds: ReadonlySet<string>;
  traceSeedId: string | null;
  endpointIds: ReadonlySet<string>;
  flashingNodeId: string | null;
  /** Colours of the items session peers have selected. */
  remoteColors: ReadonlyMap<string, string>;
  /**
   * The records of cards just moved as they were before (a dropped selection's): a card whose record
   * differs from its earlier one only in its place keeps what was made for that one but its place.
   */
  movedFrom?: ReadonlyMap<string, TesNode> | null;
}

function detailBars(node: TesNode, inputs: SceneInputs, width: number, badge: string | null): number[] {
  const room = width - 24;
  const bars: number[] = [];
  const text = (chars: number) => Math.min(room, chars * DETAIL_CHAR);
  if (badge !== null || node.eventDate) bars.push(text((badge?.length ?? 0) + (node.eventDate?.length ?? 0) + 2));
  const layout = kindInfo(node.kind).layout;
  const description = layout === "text-first" ? (node.description ?? "") : cardDescription(node.description);
  if (description) {
    const perLine = Math.max(1, Math.floor(room / DETAIL_CHAR));
    const lines = layout === "text-first" ? description.split("\n") : [description];
    for (const line of lines) {
      for (let rest = line.length; rest > 0; rest -= perLine) bars.push(text(Math.min(rest, perLine)));
      if (line.length === 0) bars.push(0);
    }
  }
  for (const row of paramRows(node, inputs.paramDefs)) bars.push(text(row.label.length + row.value.length + 2));
  if (node.tags.length > 0) bars.push(text(node.tags.join("  ").length));
  const counts = countItems(node, inputs.edgeCounts.get(node.id) ?? 0, inputs.capturedIds.has(node.id));
  if (counts.length > 0) bars.push(text(counts.length * 5));
  return bars;
}

/**
 * What a scene card was made from beside its node, so an unchanged card is made once; of the
 * value functions, what they give for it (the functions are made anew with the settings).
 */
interface CardMade {
  /** The inputs beside the node it was made with, while they stay the same objects. */
  made: object;
  box: Box;
  z: number;
  selected: boolean;
  dimmed: boolean;
  rings: string;
  stripe: string | null;
  badge: string | null;
  paramDefs: SceneInputs["paramDefs"];
  edgeCount: number;
  captured: boolean;
  card: SceneCard;
}
const madeCards = new WeakMap<TesNode, CardMade>();

/** What a card reads of the inputs beside its node and box. */
function cardKey(inputs: SceneInputs): readonly unknown[] {
  // Not the edge counts: each card compares its own count, so a change of edges does not remake every card.
  const { zOf, values, paramDefs, capturedIds, selectedNodeIds, highlightedNodeIds } = inputs;
  const { traceNodeIds, traceSeedId, endpointIds, flashingNodeId, remoteColors } = inputs;
  return [
    zOf,
    values,
    paramDefs,
    capturedIds,
    selectedNodeIds,
    highlightedNodeIds,
    traceNodeIds,
    traceSeedId,
    endpointIds,
    flashingNodeId,
    remoteColors,
  ];
}

/** One object for as long as the inputs in `key` stay the same objects. */
class Generation {
  private key: readonly unknown[] = [];
  private made: object = {};
  of(key: readonly unknown[]): object {
    if (key.length !== this.key.length || key.some((v, i) => v !== this.key[i])) {
      this.key = key;
      this.made = {};
    }
    return this.made;
  }
}

/** The generations of the cards' and the edges' inputs: a card or edge made in the current one with the same boxes is kept as it is. */
const cardGeneration = new Generation();
const edgeGeneration = new Generation();

/** What was made for the card's record before it moved, when that record differs from it only in place. */
function madeBefore(node: TesNode, inputs: SceneInputs): CardMade | undefined {
  const before = inputs.movedFrom?.get(node.id);
  return before && sameButPlace(before, node) ? madeCards.get(before) : undefined;
}

function cardOf(node: TesNode, inputs: SceneInputs, made: object): SceneCard {
  const box = inputs.boxOf(node);
  const old = madeCards.get(node) ?? madeBefore(node, inputs);
  const edgeCount = inputs.edgeCounts.get(node.id) ?? 0;
  if (old && old.made === made && old.box === box && old.edgeCount === edgeCount) return old.card;
  const tracing = inputs.traceNodeIds.size > 0;
  const rings: CardRing[] = [];
  if (tracing && inputs.traceSeedId === node.id) rings.push({ color: "#ffb000f2", width: 2 });
  else if (tracing && inputs.traceNodeIds.has(node.id)) rings.push({ color: "#ffb00080", width: 1.5 });
  if (inputs.endpointIds.has(node.id)) rings.push({ color: "#ffb000bf", width: 2 });
  if (inputs.flashingNodeId === node.id) rings.push({ color: "#ffb000", width: 3 });
  const remote = inputs.remoteColors.get(node.id);
  if (remote) rings.push({ color: remote, width: 2 });
  const z = inputs.zOf(node);
  const selected = inputs.selectedNodeIds.has(node.id);
  const dimmed = tracing
    ? !inputs.traceNodeIds.has(node.id)
    : inputs.highlightedNodeIds.size > 0 && !inputs.highlightedNodeIds.has(node.id);
  const ringKey = rings.length === 0 ? "" : rings.map((r) => `${r.color}/${r.width}`).join(",");
  const stripe = kindInfo(node.kind).layout === "standard" ? inputs.values.getNodeColor(node) : null;
  const badge = inputs.values.getNodeBadge(node)?.label ?? null;
  const captured = inputs.capturedIds.has(node.id);
  // What the card's drawing reads beside its marks and its place: when only they changed, its bars are kept.
  const sameLook =
    old !== undefined &&
    old.box.width === box.width &&
    old.box.height === box.height &&
    old.stripe === stripe &&
    old.badge === badge &&
    old.paramDefs === inputs.paramDefs &&
    old.edgeCount === edgeCount &&
    old.captured === captured;
  const placed = sameLook && sameBox(old.box, box);
  if (placed && old.z === z && old.selected === selected && old.dimmed === dimmed && old.rings === ringKey)
    return old.card;
  const layout = kindInfo(node.kind).layout;
  const card: SceneCard = sameLook
    ? { ...old.card, box, z, selected, dimmed, rings }
    : {
        id: node.id,
        box,
        z,
        look: layout === "text-first" ? "note" : layout === "standard" ? "standard" : "media",
        stripe,
        titleWidth: Math.min(box.width - 24, displayLabel(node).length * TITLE_CHAR),
        detailBars: detailBars(node, inputs, box.width, badge),
        text:
          layout === "standard"
            ? {
                title: displayLabel(node),
                counts: onlyCounts(node, badge, inputs.paramDefs) ? countItems(node, edgeCount, captured) : null,
              }
            : null,
        selected,
        dimmed,
        rings,
      };
  madeCards.set(node, {
    made,
    box,
    z,
    selected,
    dimmed,
    rings: ringKey,
    stripe,
    badge,
    paramDefs: inputs.paramDefs,
    edgeCount,
    captured,
    card,
  });
  return card;
}

/**
 * What a scene edge was made from beside its record, so an unchanged edge is routed once: kept
 * by the record, since the drawn list is made anew on every change of the edge list.
 */
interface EdgeMade {
  /** The inputs beside the record it was made with, while they stay the same objects. */
  made: object;
  id: string;
  sourceBox: Box;
  targetBox: Box;
  mode: RoutingMode;
  color: string;
  width: number;
  style: string;
  arrow: boolean;
  selected: boolean;
  remote: string | undefined;
  tracing: boolean;
  traced: boolean;
  paramLabel: string | null;
  captured: boolean;
  edge: SceneEdge;
}
const madeEdges = new WeakMap<TesEdge, EdgeMade>();

function edgeOf(d: DrawnEdge, inputs: SceneInputs, boxes: ReadonlyMap<string, Box>, made: object): SceneEdge | null {
  const sourceBox = boxes.get(d.source) ?? inputs.regionBoxes.get(d.source);
  const targetBox = boxes.get(d.target) ?? inputs.regionBoxes.get(d.target);
  if (!sourceBox || !targetBox || d.source === d.target) return null;
  const edge: TesEdge = d.edge;
  const old = madeEdges.get(edge);
  if (old && old.made === made && old.id === d.id && old.sourceBox === sourceBox && old.targetBox === targetBox)
    return old.edge;
  // Made in this generation from the same record with both ends moved by one offset: the same line, moved.
  const shift = old && old.made === made && old.id === d.id ? uniformShift(old, sourceBox, targetBox, edge) : null;
  if (old && shift) {
    // Boxes made anew at the same places (a map's boxes made whole) keep the line as it is.
    const scene = shift.dx === 0 && shift.dy === 0 ? old.edge : movedEdge(old.edge, shift.dx, shift.dy);
    madeEdges.set(edge, { ...old, sourceBox, targetBox, edge: scene });
    return scene;
  }
  const { values } = inputs;
  const color = values.getEdgeColor(edge);
  const width = values.getEdgeWidth(edge);
  const style = values.getEdgeStyle(edge);
  const arrow = values.getEdgeArrow(edge);
  const selected = inputs.selectedEdgeIds.has(edge.id);
  const remote = inputs.remoteColors.get(edge.id);
  const tracing = inputs.traceEdgeIds.size > 0 || inputs.traceNodeIds.size > 0;
  const traced = inputs.traceEdgeIds.has(edge.id);
  const paramLabel = values.getEdgeLabel(edge);
  const captured = inputs.capturedEdgeIds.has(edge.id);
  if (
    old &&
    old.id === d.id &&
    sameBox(old.sourceBox, sourceBox) &&
    sameBox(old.targetBox, targetBox) &&
    old.mode === inputs.mode &&
    old.color === color &&
    old.width === width &&
    old.style === style &&
    old.arrow === arrow &&
    old.selected === selected &&
    old.remote === remote &&
    old.tracing === tracing &&
    old.traced === traced &&
    old.paramLabel === paramLabel &&
    old.captured === captured
  )
    return old.edge;
  const fields: Omit<EdgeMade, "edge"> = {
    made,
    id: d.id,
    sourceBox,
    targetBox,
    mode: inputs.mode,
    color,
    width,
    style,
    arrow,
    selected,
    remote,
    tracing,
    traced,
    paramLabel,
    captured,
  };
  const s = handlePoint(sourceBox, edge.sourceHandle);
  const t = handlePoint(targetBox, edge.targetHandle);
  const waypoints = edge.waypoints ?? [];
  const route = routeEdge(inputs.mode, { source: s, sourceSide: s.side, target: t, targetSide: t.side }, waypoints);
  const stroke = edgeStroke(fields.color, strokeWidthPx(fields.width), fields.selected, fields.remote);
  const label = labelBox(
    {
      x: route.label.x,
      y: route.label.y + (labelDropsBelowHandle(inputs.mode, fields.selected, waypoints.length) ? 20 : 0),
    },
    { paramLabel: fields.paramLabel, note: edge.label, captured: fields.captured },
  );
  const scene: SceneEdge = {
    id: d.id,
    path: route.path,
    color: fields.traced ? "#ffcf66" : stroke.color,
    width: stroke.width,
    dash: dashPattern(fields.style),
    arrow: fields.arrow ? { x: t.x, y: t.y, angle: route.arrowAngle } : null,
    opacity: fields.tracing && !fields.traced ? 0.1 : 1,
    glow: fields.traced,
    // The label box can reach past the curve: a partial repaint must cover it too.
    bounds: unionBox([edgeCurveBounds(edge, sourceBox, targetBox), label.box])!,
    label,
  };
  madeEdges.set(edge, { ...fields, edge: scene });
  return scene;
}

/** The offset both ends of an edge without waypoints moved by, when they moved by one and kept their sizes. */
function uniformShift(old: EdgeMade, sourceBox: Box, targetBox: Box, edge: TesEdge): { dx: number; dy: number } | null {
  if (edge.waypoints && edge.waypoints.length > 0) return null;
  const a = old.sourceBox;
  const b = old.targetBox;
  if (a.width !== sourceBox.width || a.height !== sourceBox.height) return null;
  if (b.width !== targetBox.width || b.height !== targetBox.height) return null;
  const dx = sourceBox.x - a.x;
  const dy = sourceBox.y - a.y;
  if (targetBox.x - b.x !== dx || targetBox.y - b.y !== dy) return null;
  return { dx, dy };
}

const NUMBER = /-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g;

/**
 * An SVG path of absolute commands whose arguments are all points (M, L, C, Q, Z, as the routing writes
 * them) moved by an offset: the numbers alternate between x and y.
 */
export function movedPath(path: string, dx: number, dy: number): string {
  let i = 0;
  return path.replace(NUMBER, (n) => String(Number(n) + (i++ % 2 === 0 ? dx : dy)));
}

const movedBox = (b: Box, dx: number, dy: number): Box => ({ ...b, x: b.x + dx, y: b.y + dy });

/** A scene edge moved by an offset. */
export function movedEdge(e: SceneEdge, dx: number, dy: number): SceneEdge {
  return {
    ...e,
    path: movedPath(e.path, dx, dy),
    arrow: e.arrow && { ...e.arrow, x: e.arrow.x + dx, y: e.arrow.y + dy },
    bounds: movedBox(e.bounds, dx, dy),
    label: { ...e.label, box: movedBox(e.label.box, dx, dy) },
  };
}

/** The inputs an edge reads beside its record and its ends' boxes. */
function edgeKey(inputs: SceneInputs): readonly unknown[] {
  const { mode, values, selectedEdgeIds, remoteColors, traceEdgeIds, traceNodeIds, capturedEdgeIds } = inputs;
  return [mode, values, selectedEdgeIds, remoteColors, traceEdgeIds, traceNodeIds, capturedEdgeIds, inputs.regionBoxes];
}

function sameBoxes(a: ReadonlyMap<string, Box>, b: ReadonlyMap<string, Box>): boolean {
  if (a.size !== b.size) return false;
  for (const [id, box] of a) {
    const other = b.get(id);
    if (!other || !sameBox(box, other)) return false;
  }
  return true;
}

/**
 * A scene's edge list by its drawn list, with what it was made from: a change that reaches no
 * edge (a highlight, the cards' marks) keeps the whole list without asking each edge.
 */
const madeEdgeLists = new WeakMap<
  readonly DrawnEdge[],
  { key: readonly unknown[]; boxes: ReadonlyMap<string, Box>; edges: SceneEdge[] }
>();

/** A scene with what it was made from: the cards in the nodes' order and each drawn edge's scene edge. */
export interface SceneMade {
  inputs: SceneInputs | null;
  cardKey: readonly unknown[];
  edgeKey: readonly unknown[];
  byNode: readonly SceneCard[];
  byDrawn: readonly (SceneEdge | null)[];
  scene: Scene;
}

export const NO_SCENE: SceneMade = {
  inputs: null,
  cardKey: [],
  edgeKey: [],
  byNode: [],
  byDrawn: [],
  scene: { cards: [], edges: [] },
};

const sameKey = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((v, i) => v === b[i]);

/** The cards in stacking order: lower levels first, and at one level the nodes' order. */
function stacked(byNode: readonly SceneCard[]): readonly SceneCard[] {
  const z = byNode[0]?.z;
  if (byNode.every((c) => c.z === z)) return byNode;
  // The sort is stable: at one level the nodes' order stays.
  return [...byNode].sort((a, b) => a.z - b.z);
}

/** The list, or the last one while it holds the same items. */
function keptList<T>(last: readonly T[], next: T[]): readonly T[] {
  return last.length === next.length && last.every((x, i) => x === next[i]) ? last : next;
}

/** The items a patched list holds in place of others: the ones it lost and the ones it gained. */
interface Replaced<T> {
  gone: T[];
  made: T[];
}

/**
 * A list with the span's stretch of the last one replaced and the given items made again; the items it
 * replaced and those it put in their place are added to `replaced`.
 */
function patched<R, T>(
  last: readonly T[],
  next: readonly R[],
  span: Span | null,
  redo: ReadonlySet<string>,
  idOf: (r: R) => string,
  make: (r: R) => T,
  replaced: Replaced<T>,
): T[] {
  let out: T[];
  if (span) {
    const made = next.slice(span.start, span.nextEnd).map(make);
    for (let k = span.start; k < span.lastEnd; k++) replaced.gone.push(last[k]);
    replaced.made.push(...made);
    out = [...last.slice(0, span.start), ...made, ...last.slice(span.lastEnd)];
  } else out = [...last];
  if (redo.size > 0)
    for (let k = 0; k < next.length; k++) {
      if (span && k === span.start && span.nextEnd > span.start) {
        k = span.nextEnd - 1;
        continue;
      }
      if (!redo.has(idOf(next[k]))) continue;
      replaced.gone.push(out[k]);
      out[k] = make(next[k]);
      replaced.made.push(out[k]);
    }
  return out;
}

/** What a patch changed: the items made that were not there before, and the ones gone that are not there now. */
function stepOf<T>(r: Replaced<T | null>): { added: T[]; removed: T[] } {
  const gone = new Set(r.gone);
  const made = new Set(r.made);
  return {
    added: r.made.filter((x): x is T => x !== null && !gone.has(x)),
    removed: r.gone.filter((x): x is T => x !== null && !made.has(x)),
  };
}

/**
 * The scene brought up to date from the last one: when the inputs beside the lists and the boxes are the
 * same objects and the boxes' change from the last ones is known, only the cards of changed records, boxes
 * and edge counts, and the edges of changed records and of moved ends, are made (each still kept by its
 * record where its inputs are the same); otherwise the scene is made whole, each card and edge kept by
 * its record as far as it can be.
 */
export function followScene(last: SceneMade, inputs: SceneInputs): SceneMade {
  const prev = last.inputs;
  if (prev === inputs) return last;
  const cKey = cardKey(inputs);
  const eKey = edgeKey(inputs);
  const made = cardGeneration.of(cKey);
  const changed = prev?.boxes && inputs.boxes ? changedSince(prev.boxes, inputs.boxes) : null;
  if (!prev || !changed || !inputs.boxes) {
    const byNode = inputs.nodes.map((node) => cardOf(node, inputs, made));
    const boxes = inputs.boxes ?? new Map(byNode.map((c) => [c.id, c.box]));
    const edgesMade = edgeGeneration.of(eKey);
    const byDrawn = inputs.drawn.map((d) => edgeOf(d, inputs, boxes, edgesMade));
    const cards = keptList(last.scene.cards, stacked(byNode) as SceneCard[]);
    const edges = keptList(
      last.scene.edges,
      byDrawn.filter((e): e is SceneEdge => e !== null),
    );
    const scene = cards === last.scene.cards && edges === last.scene.edges ? last.scene : { cards, edges };
    return { inputs, cardKey: cKey, edgeKey: eKey, byNode, byDrawn, scene };
  }
  const { nodes, drawn, boxes } = inputs;
  // Cards: the changed stretch of the nodes, and cards outside it whose boxes or edge counts changed.
  let byNode = last.byNode;
  let cards = last.scene.cards;
  // What the patches replaced, while every list is patched (a list made whole leaves no step).
  let followed = true;
  const cardsReplaced: Replaced<SceneCard> = { gone: [], made: [] };
  const edgesReplaced: Replaced<SceneEdge | null> = { gone: [], made: [] };
  const counted =
    inputs.edgeCounts === prev.edgeCounts ? new Set<string>() : changedKeys(prev.edgeCounts, inputs.edgeCounts);
  const nodeSpan = changedSpan(prev.nodes, nodes);
  const cap = changeCap(nodes.length);
  if (!sameKey(cKey, last.cardKey) || spanSize(nodeSpan) + changed.size + counted.size > cap) {
    byNode = nodes.map((node) => cardOf(node, inputs, made));
    followed = false;
  } else if (nodeSpan || changed.size > 0 || counted.size > 0) {
    const redo = outsideOf(new Set([...changed, ...counted]), nodes, nodeSpan, (n) => n.id);
    byNode = patched(
      last.byNode,
      nodes,
      nodeSpan,
      redo,
      (n) => n.id,
      (n) => cardOf(n, inputs, made),
      cardsReplaced,
    );
  }
  if (byNode !== last.byNode) cards = keptList(last.scene.cards, stacked(byNode) as SceneCard[]);
  // Edges: the changed stretch of the drawn list, and edges outside it whose ends' boxes changed.
  const edgesMade = edgeGeneration.of(eKey);
  let byDrawn = last.byDrawn;
  const drawnSpan = changedSpan(prev.drawn, drawn, sameDrawnEdge);
  const edgeOfDrawn = (d: DrawnEdge) => edgeOf(d, inputs, boxes, edgesMade);
  if (!sameKey(eKey, last.edgeKey) || spanSize(drawnSpan) > changeCap(drawn.length)) {
    byDrawn = drawn.map(edgeOfDrawn);
    followed = false;
  } else if (drawnSpan || changed.size > 0) {
    const touched = new Set<string>();
    const dangling = last.byDrawn.length - last.scene.edges.length;
    for (const k of edgesTouching(drawn, changed, prev.boxes ?? boxes, dangling)) touched.add(drawn[k].id);
    // Boxes that changed under no edge (a card without edges made or removed) leave the edges as they are.
    if (drawnSpan || touched.size > 0)
      byDrawn = patched(last.byDrawn, drawn, drawnSpan, touched, (d) => d.id, edgeOfDrawn, edgesReplaced);
  }
  const edges =
    byDrawn === last.byDrawn
      ? last.scene.edges
      : keptList(
          last.scene.edges,
          byDrawn.filter((e): e is SceneEdge => e !== null),
        );
  const scene = cards === last.scene.cards && edges === last.scene.edges ? last.scene : { cards, edges };
  if (followed && scene !== last.scene) {
    const c = stepOf(cardsReplaced);
    const e = stepOf(edgesReplaced);
    noteSceneStep(scene, {
      from: last.scene,
      cardsIn: c.added,
      cardsOut: c.removed,
      edgesIn: e.added,
      edgesOut: e.removed,
    });
  }
  return { inputs, cardKey: cKey, edgeKey: eKey, byNode, byDrawn, scene };
}

/**
 * The whole scene for the inputs, as `followScene` makes it from none, made `part` cards or edges at
 * a time: it yields after each part.
 */
export function* sceneInParts(inputs: SceneInputs, part: number): Generator<void, SceneMade> {
  const cKey = cardKey(inputs);
  const eKey = edgeKey(inputs);
  const byNode: SceneCard[] = [];
  for (let k = 0; k < inputs.nodes.length; k++) {
    // The generation is asked again after each yield: the scene may have been made for other inputs meanwhile.
    byNode.push(cardOf(inputs.nodes[k], inputs, cardGeneration.of(cKey)));
    if (k % part === part - 1) yield;
  }
  const boxes = inputs.boxes ?? new Map(byNode.map((c) => [c.id, c.box]));
  const byDrawn: (SceneEdge | null)[] = [];
  for (let k = 0; k < inputs.drawn.length; k++) {
    byDrawn.push(edgeOf(inputs.drawn[k], inputs, boxes, edgeGeneration.of(eKey)));
    if (k % part === part - 1) yield;
  }
  const edges = byDrawn.filter((e): e is SceneEdge => e !== null);
  return {
    inputs,
    cardKey: cKey,
    edgeKey: eKey,
    byNode,
    byDrawn,
    scene: { cards: stacked(byNode) as SceneCard[], edges },
  };
}

export function buildScene(inputs: SceneInputs): Scene {
  const order = inputs.nodes.map((node, i) => ({ node, i, z: inputs.zOf(node) }));
  // Stacking order: lower levels first, and at one level the list's order.
  order.sort((a, b) => a.z - b.z || a.i - b.i);
  const made = cardGeneration.of(cardKey(inputs));
  const cards = order.map(({ node }) => cardOf(node, inputs, made));
  const boxes = new Map(cards.map((c) => [c.id, c.box]));
  const key = edgeKey(inputs);
  const old = madeEdgeLists.get(inputs.drawn);
  if (old && old.key.every((v, i) => v === key[i]) && sameBoxes(old.boxes, boxes)) return { cards, edges: old.edges };
  const edgesMade = edgeGeneration.of(key);
  const edges: SceneEdge[] = [];
  for (const d of inputs.drawn) {
    const e = edgeOf(d, inputs, boxes, edgesMade);
    if (e) edges.push(e);
  }
  // The same edges keep their list, so a change of cards alone compares no edges when painted.
  const kept =
    old && old.edges.length === edges.length && old.edges.every((e, i) => e === edges[i]) ? old.edges : edges;
  madeEdgeLists.set(inputs.drawn, { key, boxes, edges: kept });
  return { cards, edges: kept };
}
