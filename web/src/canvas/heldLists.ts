// A change of many records to a large map (an undo that puts thousands of cards back, an auto layout's
// positions) is shown once what the canvas derives from the lists has been made ahead for it in tasks
// between frames: until then the canvas keeps the lists it shows, and the made state joins in one commit.

import type { TesEdge, TesNode } from "../api/types";
import { redirectEdges } from "../regions/redirectEdges";
import { hiddenOwners } from "../regions/regionWork";
import { sceneInParts, type SceneInputs, type SceneMade } from "./buildScene";
import { edgeCountByNodeId, type DrawnEdge } from "./canvasLogic";
import { changeCap, changedSpan, spanSize } from "./listChanges";
import type { Box } from "./spatialIndex";
import { cardsInParts, edgesInParts, type BoxInputs, type CardsAhead, type EdgeState } from "./useLiveElements";

export interface Lists {
  nodes: readonly TesNode[];
  edges: readonly TesEdge[];
}

/** From this many cards and edges together in the new lists, a change of many of them waits for its state made ahead. */
export const HOLD_FROM = 10000;

/** Whether the change from `last` to `next` is one that waits: many records of a large map. */
export function bigChange(last: Lists, next: Lists): boolean {
  const size = next.nodes.length + next.edges.length;
  if (size < HOLD_FROM) return false;
  const changed = spanSize(changedSpan(last.nodes, next.nodes)) + spanSize(changedSpan(last.edges, next.edges));
  return changed > changeCap(size);
}

/** The lists the canvas shows, with the state made ahead for them when they waited for one. */
export interface Held<M> {
  lists: Lists;
  ahead: M | null;
}

/**
 * The shown lists for the newest ones: kept while a change of many records waits (`hold`), the newest at once
 * otherwise. The change that waits is always from the shown lists to the newest, so a newer change while
 * one waits takes its place.
 */
export function followHeld<M>(held: Held<M>, i: { lists: Lists; hold: boolean }): Held<M> {
  if (held.lists === i.lists) return held;
  if (i.hold && bigChange(held.lists, i.lists)) return held;
  return { lists: i.lists, ahead: null };
}

/** What the canvas reads beside the lists to make their state, as it is when the making starts. */
export interface AheadContext {
  /** The minimised regions' hidden cards, and all of them as one set. */
  hidden: ReadonlyMap<string, ReadonlySet<string>>;
  hiddenIds: ReadonlySet<string>;
  boxInputs: Omit<BoxInputs, "nodes" | "edgeCounts">;
  zOf: (node: TesNode) => number;
  regionBoxes: ReadonlyMap<string, Box>;
  /** Whether the edges' bounds and index follow the edges now (else they join later, made then). */
  edgesLive: boolean;
  /** The drawn layer's inputs beside the lists and the boxes, while it shows; and the cards it leaves out. */
  scene: Omit<SceneInputs, "nodes" | "drawn" | "boxOf" | "boxes" | "edgeCounts"> | null;
  leftOut: ReadonlySet<string>;
}

/** The state made ahead for lists: what the canvas derives from them, each part as the canvas would follow it to. */
export interface MadeAhead {
  hidden: AheadContext["hidden"];
  hiddenIds: ReadonlySet<string>;
  visible: readonly TesNode[];
  drawn: readonly DrawnEdge[];
  counts: ReadonlyMap<string, number>;
  cards: CardsAhead;
  edges: EdgeState | null;
  scene: SceneMade | null;
}

/** Scene cards or edges made between two yields. */
const SCENE_PART = 250;

/** The state for the lists, made a part at a time: it yields after each part. */
export function* madeAhead(lists: Lists, c: AheadContext): Generator<void, MadeAhead> {
  const visible = c.hiddenIds.size > 0 ? lists.nodes.filter((n) => !c.hiddenIds.has(n.id)) : lists.nodes;
  const drawn = redirectEdges(lists.edges, hiddenOwners({ hidden: c.hidden }));
  const counts = edgeCountByNodeId(lists.edges);
  yield;
  const cards = yield* cardsInParts({ ...c.boxInputs, nodes: visible, edgeCounts: counts }, c.zOf);
  const boxes = cards.boxes.boxes;
  const edges = c.edgesLive ? yield* edgesInParts({ drawn, boxes, regionBoxes: c.regionBoxes }) : null;
  let scene: SceneMade | null = null;
  if (c.scene) {
    const { leftOut } = c;
    const out = leftOut.size > 0;
    scene = yield* sceneInParts(
      {
        ...c.scene,
        boxOf: (n) => boxes.get(n.id)!,
        boxes,
        edgeCounts: counts,
        nodes: out ? visible.filter((n) => !leftOut.has(n.id)) : visible,
        drawn: out ? drawn.filter((d) => !leftOut.has(d.source) && !leftOut.has(d.target)) : drawn,
      },
      SCENE_PART,
    );
  }
  return { hidden: c.hidden, hiddenIds: c.hiddenIds, visible, drawn, counts, cards, edges, scene };
}
