// The workspace's client-side copy of its graph. Every edit goes through an
// operation here, which calls the graph API and brings the local copy in line.
// Local mode waits for the native answer; guest mode applies most changes first,
// marks the items as freshly touched, and confirms or corrects them afterwards.

import type { GraphApi } from "../api/graphApi";
import type {
  AddLinkInput,
  AddMediaInput,
  CreateEdgeInput,
  CreateNodeInput,
  CreateRegionInput,
  GraphChanges,
  NodeLink,
  NodeMedia,
  NodePosition,
  NodeZOrder,
  TesEdge,
  TesNode,
  TesRegion,
  UpdateEdgeInput,
  UpdateNodeInput,
  UpdateRegionInput,
  WaypointPoint,
} from "../api/types";
import { mergeById, sameJson, type HasId } from "./mergeById";
import { stampMedia } from "./mediaRevision";
import { deriveItemSets, keepUnchanged, sameMembers, type ItemSets } from "./itemSets";
import { withNodeInput } from "./nodeInput";
import { afterFrame } from "../util/frameSteps";
import { Listeners } from "../util/listeners";

/** How long a guest's local change is protected against reloads that predate it. */
export const TOUCH_MS = 1500;

export interface GraphSnapshot {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  loading: boolean;
  loadError: string | null;
  mutationSeq: number;
  /** Finished reloads: raised in the commit that brings a reload's lists, or alone when it changed nothing. */
  reloads: number;
}

type ListKey = "nodes" | "edges" | "regions";
type Lists = Partial<Pick<GraphSnapshot, ListKey>>;

/** A reload's list folded into the copy's list of the moment, with the ids kept then. */
interface Fold<K extends ListKey> {
  key: K;
  fresh: GraphSnapshot[K];
  current: GraphSnapshot[K];
  keep: ReadonlySet<string>;
  merged: GraphSnapshot[K];
}

function errorMessage(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

function replaceById<T extends HasId>(list: T[], item: T): T[] | null {
  // An answer without a record (an empty 2xx reply) leaves the copy as it is.
  if (item == null || typeof item.id !== "string") return null;
  const i = list.findIndex((x) => x.id === item.id);
  if (i < 0) return null;
  const out = list.slice();
  out[i] = item;
  return out;
}

function replaceOrAppend<T extends HasId>(list: T[], item: T): T[] {
  if (item == null || typeof item.id !== "string") return list;
  return replaceById(list, item) ?? [...list, item];
}

/** Each item replaces the one with its id, or is appended when there is none; one pass for all. */
function replaceOrAppendAll<T extends HasId>(list: T[], items: readonly T[]): T[] {
  const given = new Map<string, T>();
  for (const item of items) if (item != null && typeof item.id === "string") given.set(item.id, item);
  if (given.size === 0) return list;
  const out = list.map((x) => {
    const item = given.get(x.id);
    if (item === undefined) return x;
    given.delete(x.id);
    return item;
  });
  for (const item of given.values()) out.push(item);
  return out;
}

function patchById<T extends HasId>(list: T[], id: string, patch: (item: T) => T): T[] | null {
  const i = list.findIndex((x) => x.id === id);
  if (i < 0) return null;
  const out = list.slice();
  out[i] = patch(list[i]);
  return out;
}

type GetChanges = (since: string | null) => Promise<GraphChanges>;

/**
 * The list with the changed records in place of their old ones (an unchanged one keeps its identity), the removed
 * ones left out and the new ones where the native list has them: before the first item that `goesBefore` says
 * they precede, or at the end. Null when nothing changed.
 */
function applyChanges<T extends HasId>(
  list: readonly T[],
  changed: readonly T[],
  removed: readonly string[],
  goesBefore: ((a: T, b: T) => boolean) | null,
): T[] | null {
  if (changed.length === 0 && removed.length === 0) return null;
  const gone = new Set(removed);
  const fresh = new Map(changed.map((item) => [item.id, item]));
  let differs = false;
  const out: T[] = [];
  for (const item of list) {
    if (gone.has(item.id)) {
      differs = true;
      continue;
    }
    const next = fresh.get(item.id);
    if (next === undefined) {
      out.push(item);
      continue;
    }
    fresh.delete(item.id);
    const same = sameJson(item, next);
    out.push(same ? item : next);
    differs ||= !same;
  }
  for (const item of fresh.values()) {
    const at = goesBefore ? out.findIndex((x) => goesBefore(item, x)) : -1;
    if (at < 0) out.push(item);
    else out.splice(at, 0, item);
    differs = true;
  }
  return differs ? out : null;
}

/** The native lists' orders: nodes newest first, regions oldest first (edges are listed as made). */
const newerFirst = (a: TesNode, b: TesNode) => a.dateAdded > b.dateAdded;
const olderFirst = (a: TesRegion, b: TesRegion) => a.createdAt < b.createdAt;

/** From this many records on, a change waits for the page to show a frame before it is applied locally. */
export const BIG_BATCH = 1000;

function nextTask(): Promise<void> {
  return new Promise((done) => setTimeout(done, 0));
}

export class GraphStore {
  private snapshot: GraphSnapshot = {
    nodes: [],
    edges: [],
    regions: [],
    loading: true,
    loadError: null,
    mutationSeq: 0,
    reloads: 0,
  };
  private readonly listeners = new Listeners();
  private readonly touched = new Map<string, number>();
  private started = false;

  constructor(
    readonly api: GraphApi,
    readonly guest: boolean,
  ) {
    const changes = this.graphChanges();
    this.mark = changes ? this.markOf(changes(null)) : Promise.resolve(null);
  }

  subscribe = this.listeners.subscribe;

  getSnapshot = (): GraphSnapshot => this.snapshot;

  private commit(next: Partial<GraphSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...next };
    this.listeners.notify();
  }

  /** Replaces the given lists; an operation's change raises `mutationSeq` once per list. */
  private change(lists: Lists): void {
    const count = Object.values(lists).filter((l) => l !== undefined).length;
    if (count === 0) return;
    this.commit({ ...lists, mutationSeq: this.snapshot.mutationSeq + count });
  }

  private patchNode(id: string, patch: (n: TesNode) => TesNode): void {
    const nodes = patchById(this.snapshot.nodes, id, patch);
    if (nodes) this.change({ nodes });
  }

  private patchEdge(id: string, patch: (e: TesEdge) => TesEdge): void {
    const edges = patchById(this.snapshot.edges, id, patch);
    if (edges) this.change({ edges });
  }

  private patchRegion(id: string, patch: (r: TesRegion) => TesRegion): void {
    const regions = patchById(this.snapshot.regions, id, patch);
    if (regions) this.change({ regions });
  }

  private replaceNode(node: TesNode): void {
    const nodes = replaceById(this.snapshot.nodes, node);
    if (nodes) this.change({ nodes });
  }

  private replaceEdge(edge: TesEdge): void {
    const edges = replaceById(this.snapshot.edges, edge);
    if (edges) this.change({ edges });
  }

  private replaceRegion(region: TesRegion): void {
    const regions = replaceById(this.snapshot.regions, region);
    if (regions) this.change({ regions });
  }

  private removeNodeLocally(id: string): void {
    const lists: Lists = {};
    if (this.snapshot.nodes.some((n) => n.id === id)) {
      lists.nodes = this.snapshot.nodes.filter((n) => n.id !== id);
    }
    if (this.snapshot.edges.some((e) => e.sourceId === id || e.targetId === id)) {
      lists.edges = this.snapshot.edges.filter((e) => e.sourceId !== id && e.targetId !== id);
    }
    this.change(lists);
  }

  private removeEdgeLocally(id: string): void {
    if (this.snapshot.edges.some((e) => e.id === id)) {
      this.change({ edges: this.snapshot.edges.filter((e) => e.id !== id) });
    }
  }

  private removeRegionLocally(id: string): void {
    if (this.snapshot.regions.some((r) => r.id === id)) {
      this.change({ regions: this.snapshot.regions.filter((r) => r.id !== id) });
    }
  }

  private setPositions(positions: readonly NodePosition[], zOrders: readonly NodeZOrder[] = []): void {
    const byId = new Map(positions.map((p) => [p.id, p]));
    const orders = new Map(zOrders.map((z) => [z.id, z.zOrder]));
    if (!this.snapshot.nodes.some((n) => byId.has(n.id) || orders.has(n.id))) return;
    this.change({
      nodes: this.snapshot.nodes.map((n) => {
        const p = byId.get(n.id);
        const z = orders.get(n.id);
        if (!p && z === undefined) return n;
        const moved = p ? { ...n, x: p.x, y: p.y } : { ...n };
        if (z !== undefined) moved.zOrder = z;
        return moved;
      }),
    });
  }

  /** Removes the nodes, their edges and the given edges in one change of each list. */
  private removeItemsLocally(nodeIds: readonly string[], edgeIds: readonly string[]): void {
    const nodes = new Set(nodeIds);
    const edges = new Set(edgeIds);
    const { nodes: nodeList, edges: edgeList } = this.snapshot;
    const keptNodes = nodes.size > 0 ? nodeList.filter((n) => !nodes.has(n.id)) : nodeList;
    const keptEdges = edgeList.filter((e) => !edges.has(e.id) && !nodes.has(e.sourceId) && !nodes.has(e.targetId));
    const lists: Lists = {};
    if (keptNodes.length !== nodeList.length) lists.nodes = keptNodes;
    if (keptEdges.length !== edgeList.length) lists.edges = keptEdges;
    this.change(lists);
  }

  private touch(...ids: string[]): void {
    const until = Date.now() + TOUCH_MS;
    for (const id of ids) this.touched.set(id, until);
  }

  /** The touched ids still protected now; expired entries leave the map on the way. */
  private keepSet(): Set<string> {
    const keep = new Set<string>();
    if (!this.guest) return keep;
    const now = Date.now();
    for (const [id, until] of this.touched) {
      if (until > now) keep.add(id);
      else this.touched.delete(id);
    }
    return keep;
  }

  /**
   * Runs the API call of an operation with a guest-mode step. A guest applies the change to its copy first and
   * touches the ids, so that a reload whose answer predates the change keeps it; when the call fails, a guest
   * reloads (the ids still touched) before rejecting, so the copy follows the host again.
   */
  private async optimistic<T>(ids: string[], apply: (() => void) | null, run: () => Promise<T>): Promise<T> {
    if (this.guest) {
      apply?.();
      this.touch(...ids);
    }
    try {
      return await run();
    } catch (err) {
      if (this.guest) {
        try {
          await this.reload();
        } catch (reloadErr) {
          console.error("Reload after a failed change failed:", reloadErr);
        }
      }
      throw err;
    }
  }

  /** A change whose call answers nothing: a guest makes it first, local mode once the call has succeeded. */
  private async optimisticChange(ids: string[], change: () => void, run: () => Promise<unknown>): Promise<void> {
    await this.optimistic(ids, change, run);
    if (this.guest) return;
    if (ids.length >= BIG_BATCH) await afterFrame();
    change();
  }

  /** The first load; runs once per store. */
  start = async (): Promise<void> => {
    if (this.started) return;
    this.started = true;
    try {
      const [nodes, edges, regions] = await Promise.all([
        this.api.getAllNodes(),
        this.api.getAllEdges(),
        this.api.getAllRegions(),
      ]);
      // The lists are drawn in a task of their own, not in the one that read the last answer.
      await nextTask();
      this.commit({ nodes, edges, regions, loading: false });
    } catch (err) {
      console.error("Failed to load graph data:", err);
      this.commit({ loading: false, loadError: errorMessage(err) });
    }
  };

  reload = async (): Promise<void> => {
    const changes = this.graphChanges();
    if (!changes) return this.reloadWhole();
    // One reload at a time, each from the mark the one before left: an answer read earlier never lands after
    // one read later.
    const run = this.reloading.then(async () => {
      if (await this.reloadChanges(changes)) return;
      // The mark is asked for before the lists, so it precedes their reads.
      this.mark = this.markOf(changes(null));
      await this.reloadWhole();
    });
    this.reloading = run.catch(() => undefined);
    return run;
  };

  private reloadWhole = async (): Promise<void> => {
    const [nodes, edges, regions] = await Promise.all([
      this.fold("nodes", () => this.api.getAllNodes()),
      this.fold("edges", () => this.api.getAllEdges()),
      this.fold("regions", () => this.api.getAllRegions()),
    ]);
    const keep = this.keepSet();
    this.commit({
      nodes: this.folded(nodes, keep),
      edges: this.folded(edges, keep),
      regions: this.folded(regions, keep),
      reloads: this.snapshot.reloads + 1,
    });
  };

  /** The native side's records changed since a mark; a local workspace on the native API only. */
  private graphChanges(): GetChanges | null {
    const get = (this.api as Partial<Record<"getGraphChanges", GetChanges>>).getGraphChanges;
    return this.guest || !get ? null : get;
  }

  private markOf(answer: Promise<GraphChanges>): Promise<string | null> {
    return answer.then(
      (c) => (typeof c?.mark === "string" ? c.mark : null),
      () => null,
    );
  }

  /**
   * The first mark, asked for as the store is made and so before the first load reads the lists; later ones
   * come with each reload.
   */
  private mark: Promise<string | null>;
  private reloading: Promise<void> = Promise.resolve();

  /** Brings the lists in line with the records changed since the mark; false when they are to be read whole. */
  private async reloadChanges(get: GetChanges): Promise<boolean> {
    const since = await this.mark;
    if (since === null) return false;
    const changes = await get(since);
    if (changes?.reset !== false) return false;
    this.mark = Promise.resolve(changes.mark);
    const { snapshot } = this;
    const nodes = applyChanges(snapshot.nodes, changes.nodes, changes.removedNodeIds, newerFirst);
    const edges = applyChanges(snapshot.edges, changes.edges, changes.removedEdgeIds, null);
    const regions = applyChanges(snapshot.regions, changes.regions, changes.removedRegionIds, olderFirst);
    const lists: Lists = {};
    if (nodes) lists.nodes = nodes;
    if (edges) lists.edges = edges;
    if (regions) lists.regions = regions;
    this.commit({ ...lists, reloads: this.snapshot.reloads + 1 });
    return true;
  }

  /**
   * A reload's list, folded into the copy as soon as it arrives: the answer that comes last then
   * has only its own list to fold before the lists are replaced.
   */
  private fold<K extends ListKey>(key: K, get: () => Promise<GraphSnapshot[K]>): Promise<Fold<K>> {
    return get().then((fresh) => {
      const current = this.snapshot[key];
      const keep = this.keepSet();
      return { key, fresh, current, keep, merged: mergeById<HasId>(current, fresh, keep) as GraphSnapshot[K] };
    });
  }

  /** The folded list, folded again when the copy's list or the kept ids changed since. */
  private folded<K extends ListKey>(f: Fold<K>, keep: ReadonlySet<string>): GraphSnapshot[K] {
    const current = this.snapshot[f.key];
    if (current === f.current && sameMembers(f.keep, keep)) return f.merged;
    return mergeById<HasId>(current, f.fresh, keep) as GraphSnapshot[K];
  }

  // Nodes

  addNode = async (input: CreateNodeInput): Promise<TesNode> => {
    const node = await this.api.createNode(input);
    this.change({ nodes: [...this.snapshot.nodes, node] });
    return node;
  };

  updateNode = async (input: UpdateNodeInput): Promise<TesNode> => {
    const node = await this.optimistic(
      [input.id],
      () => this.patchNode(input.id, (n) => withNodeInput(n, input)),
      () => this.api.updateNode(input),
    );
    this.replaceNode(node);
    return node;
  };

  deleteNode = (id: string): Promise<void> =>
    this.optimisticChange(
      [id],
      () => this.removeNodeLocally(id),
      () => this.api.deleteNode(id),
    );

  updatePositions = (positions: NodePosition[]): Promise<void> =>
    this.optimisticChange(
      positions.map((p) => p.id),
      () => this.setPositions(positions),
      () => this.api.updateNodePositions(positions),
    );

  /** Positions and stacking orders of many nodes as one change, one call and one transaction. */
  moveNodes = (positions: NodePosition[], zOrders: NodeZOrder[] = []): Promise<void> =>
    this.optimisticChange(
      [...positions.map((p) => p.id), ...zOrders.map((z) => z.id)],
      () => this.setPositions(positions, zOrders),
      () => this.api.moveAndRaiseNodes({ positions, zOrders }),
    );

  /** Deletes many nodes (with their edges) and edges as one change, one call and one transaction. */
  deleteItems = (nodeIds: string[], edgeIds: string[]): Promise<void> =>
    this.optimisticChange(
      [...nodeIds, ...edgeIds],
      () => this.removeItemsLocally(nodeIds, edgeIds),
      () => this.api.deleteItems({ nodeIds, edgeIds }),
    );

  /** Writes many node records back, then many edge records, as one call; each list changes once. */
  restoreItems = async (nodes: TesNode[], edges: TesEdge[]): Promise<void> => {
    await this.api.restoreItems({ nodes, edges });
    if (nodes.length + edges.length >= BIG_BATCH) await afterFrame();
    const lists: Lists = {};
    if (nodes.length > 0) lists.nodes = replaceOrAppendAll(this.snapshot.nodes, nodes);
    if (edges.length > 0) lists.edges = replaceOrAppendAll(this.snapshot.edges, edges);
    this.change(lists);
  };

  restoreNode = async (node: TesNode): Promise<TesNode> => {
    const answer = await this.api.restoreNode(node);
    this.change({ nodes: replaceOrAppend(this.snapshot.nodes, answer) });
    return answer;
  };

  setNodeZOrder = async (id: string, z: number): Promise<TesNode> => {
    const node = await this.optimistic(
      [id],
      () => this.patchNode(id, (n) => ({ ...n, zOrder: z })),
      () => this.api.setNodeZOrder(id, z),
    );
    this.replaceNode(node);
    return node;
  };

  setNodeSize = async (id: string, width: number | null, height: number | null): Promise<TesNode> => {
    const node = await this.optimistic(
      [id],
      () => this.patchNode(id, (n) => ({ ...n, width, height })),
      () => this.api.setNodeSize(id, width, height),
    );
    this.replaceNode(node);
    return node;
  };

  setNodeRenderMarkdown = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchNode(id, (n) => ({ ...n, renderMarkdown: value })),
      () => this.api.setNodeRenderMarkdown(id, value),
    );

  setNodeShowThumbnail = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchNode(id, (n) => ({ ...n, showThumbnail: value })),
      () => this.api.setNodeShowThumbnail(id, value),
    );

  // Pins and region flags: the record changes before the call in both modes; a refused call
  // leaves it so until the next reload brings the stored flag back.

  /** The change made before the call in both modes, kept when the call fails (a guest reloads first). */
  private async changeFirst(id: string, change: () => void, run: () => Promise<unknown>): Promise<void> {
    change();
    await this.optimistic([id], null, run);
  }

  setNodePinned = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchNode(id, (n) => ({ ...n, isPinned: value })),
      () => this.api.setNodePinned(id, value),
    );

  setNodeExpandPinned = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchNode(id, (n) => ({ ...n, isExpandPinned: value })),
      () => this.api.setNodeExpandPinned(id, value),
    );

  setRegionLocked = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchRegion(id, (r) => ({ ...r, isLocked: value })),
      () => this.api.setRegionLocked(id, value),
    );

  setRegionMinimized = (id: string, value: boolean): Promise<void> =>
    this.changeFirst(
      id,
      () => this.patchRegion(id, (r) => ({ ...r, isMinimized: value })),
      () => this.api.setRegionMinimized(id, value),
    );

  private sets: { nodes: TesNode[]; regions: TesRegion[]; value: ItemSets } | null = null;

  /** The flags of the records as id sets; the same sets while their members stay. */
  itemSets = (): ItemSets => {
    const { nodes, regions } = this.snapshot;
    const last = this.sets;
    if (last && last.nodes === nodes && last.regions === regions) return last.value;
    const next = deriveItemSets(nodes, regions);
    const value = last ? keepUnchanged(last.value, next) : next;
    this.sets = { nodes, regions, value };
    return value;
  };

  // Links and media

  addLink = async (input: AddLinkInput): Promise<NodeLink> => {
    const link = await this.api.addNodeLink(input);
    this.patchNode(input.nodeId, (n) => ({ ...n, links: [...n.links, link] }));
    return link;
  };

  removeLink = async (linkId: string, nodeId: string): Promise<void> => {
    await this.api.deleteNodeLink(linkId);
    this.patchNode(nodeId, (n) => ({ ...n, links: n.links.filter((l) => l.id !== linkId) }));
  };

  addMedia = async (input: AddMediaInput): Promise<NodeMedia> => {
    const media = await this.api.addNodeMedia(input);
    stampMedia(media.id);
    this.patchNode(input.nodeId, (n) => ({ ...n, media: [...n.media, media] }));
    return media;
  };

  updateMedia = async (
    mediaId: string,
    nodeId: string,
    label: string | null | undefined,
    src: string,
    srcType: string,
  ): Promise<NodeMedia> => {
    const media = await this.api.updateNodeMedia(mediaId, label, src, srcType);
    stampMedia(mediaId);
    this.patchNode(nodeId, (n) => ({ ...n, media: n.media.map((m) => (m.id === mediaId ? media : m)) }));
    return media;
  };

  updateMediaShowOnCard = async (mediaId: string, nodeId: string, value: boolean): Promise<void> => {
    await this.api.updateNodeMediaShowOnCard(mediaId, value);
    this.patchNode(nodeId, (n) => ({
      ...n,
      media: n.media.map((m) => (m.id === mediaId ? { ...m, showOnCard: value } : m)),
    }));
  };

  /** Moves a media item one place up or down and renumbers the node's media from 0. */
  reorderMedia = async (nodeId: string, mediaId: string, direction: string): Promise<void> => {
    const node = this.snapshot.nodes.find((n) => n.id === nodeId);
    if (!node) return;
    const sorted = node.media.slice().sort((a, b) => a.sortOrder - b.sortOrder);
    const i = sorted.findIndex((m) => m.id === mediaId);
    if (i < 0) return;
    const j = direction === "up" ? i - 1 : i + 1;
    if (j < 0 || j >= sorted.length) return;
    [sorted[i], sorted[j]] = [sorted[j], sorted[i]];
    const numbered = sorted.map((m, k) => ({ ...m, sortOrder: k }));
    const before = new Map(node.media.map((m) => [m.id, m.sortOrder]));
    const moved = numbered.filter((m) => before.get(m.id) !== m.sortOrder);
    this.patchNode(nodeId, (n) => ({ ...n, media: numbered }));
    await Promise.all(moved.map((m) => this.api.updateNodeMediaSortOrder(m.id, m.sortOrder)));
  };

  removeMedia = async (mediaId: string, nodeId: string): Promise<void> => {
    await this.api.deleteNodeMedia(mediaId);
    this.patchNode(nodeId, (n) => ({ ...n, media: n.media.filter((m) => m.id !== mediaId) }));
  };

  // Edges

  addEdge = async (input: CreateEdgeInput): Promise<TesEdge> => {
    const edge = await this.api.createEdge(input);
    this.change({ edges: [...this.snapshot.edges, edge] });
    return edge;
  };

  updateEdge = async (input: UpdateEdgeInput): Promise<TesEdge> => {
    const edge = await this.api.updateEdge(input);
    this.replaceEdge(edge);
    return edge;
  };

  updateEdgeWaypoints = async (id: string, waypoints: WaypointPoint[] | null): Promise<TesEdge> => {
    const edge = await this.api.updateEdgeWaypoints({ id, waypoints });
    this.replaceEdge(edge);
    return edge;
  };

  reconnectEdge = async (
    id: string,
    sourceId: string,
    targetId: string,
    sourceHandle?: string | null,
    targetHandle?: string | null,
  ): Promise<TesEdge> => {
    const edge = await this.optimistic(
      [id],
      () =>
        this.patchEdge(id, (e) => ({
          ...e,
          sourceId,
          targetId,
          sourceHandle: sourceHandle ?? null,
          targetHandle: targetHandle ?? null,
        })),
      () => this.api.reconnectEdge(id, sourceId, targetId, sourceHandle, targetHandle),
    );
    this.replaceEdge(edge);
    return edge;
  };

  restoreEdge = async (edge: TesEdge): Promise<TesEdge> => {
    const answer = await this.api.restoreEdge(edge);
    this.change({ edges: replaceOrAppend(this.snapshot.edges, answer) });
    return answer;
  };

  deleteEdge = (id: string): Promise<void> =>
    this.optimisticChange(
      [id],
      () => this.removeEdgeLocally(id),
      () => this.api.deleteEdge(id),
    );

  // Regions

  addRegion = async (input: CreateRegionInput): Promise<TesRegion> => {
    const region = await this.api.createRegion(input);
    this.change({ regions: [...this.snapshot.regions, region] });
    return region;
  };

  updateRegion = async (input: UpdateRegionInput): Promise<TesRegion> => {
    const region = await this.optimistic(
      [input.id],
      () =>
        this.patchRegion(input.id, (r) => ({
          ...r,
          title: input.title,
          x: input.x,
          y: input.y,
          width: input.width,
          height: input.height,
          color: input.color ?? null,
        })),
      () => this.api.updateRegion(input),
    );
    this.replaceRegion(region);
    return region;
  };

  restoreRegion = async (region: TesRegion): Promise<TesRegion> => {
    const answer = await this.api.restoreRegion(region);
    this.change({ regions: replaceOrAppend(this.snapshot.regions, answer) });
    return answer;
  };

  deleteRegion = (id: string): Promise<void> =>
    this.optimisticChange(
      [id],
      () => this.removeRegionLocally(id),
      () => this.api.deleteRegion(id),
    );

  setRegionZOrder = async (id: string, z: number): Promise<TesRegion> => {
    const region = await this.optimistic(
      [id],
      () => this.patchRegion(id, (r) => ({ ...r, zOrder: z })),
      () => this.api.setRegionZOrder(id, z),
    );
    this.replaceRegion(region);
    return region;
  };
}
