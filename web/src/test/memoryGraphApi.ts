// An in-memory graph behind the graph API, standing in for the native side or the
// host in store tests. It records every call and can be told to refuse one.

import type { GraphApi, GraphOperation } from "../api/graphApi";
import type { NodeMedia, TesEdge, TesNode, TesRegion } from "../api/types";

export function makeNode(id: string, over: Partial<TesNode> = {}): TesNode {
  return {
    id,
    title: id,
    description: null,
    eventDate: null,
    dateAdded: "2026-01-01T00:00:00Z",
    x: 0,
    y: 0,
    color: null,
    confidence: null,
    impactMagnitude: null,
    externalId: null,
    tags: [],
    dataSource: null,
    links: [],
    media: [],
    paramValues: [],
    isPinned: false,
    isExpandPinned: false,
    zOrder: 0,
    kind: "standard",
    width: null,
    height: null,
    renderMarkdown: true,
    showThumbnail: true,
    ...over,
  };
}

export function makeEdge(id: string, sourceId: string, targetId: string, over: Partial<TesEdge> = {}): TesEdge {
  return {
    id,
    sourceId,
    targetId,
    sourceHandle: null,
    targetHandle: null,
    paramValues: [],
    waypoints: null,
    externalId: null,
    label: null,
    color: null,
    ...over,
  };
}

export function makeRegion(id: string, over: Partial<TesRegion> = {}): TesRegion {
  return {
    id,
    title: id,
    x: 0,
    y: 0,
    width: 400,
    height: 300,
    color: null,
    zOrder: 0,
    isLocked: false,
    isMinimized: false,
    createdAt: "2026-01-01T00:00:00Z",
    ...over,
  };
}

export function makeMedia(id: string, nodeId: string, sortOrder: number): NodeMedia {
  return { id, nodeId, label: id, src: `/${id}.png`, srcType: "file", mediaType: "image", sortOrder, showOnCard: true };
}

const clone = <T>(v: T): T => structuredClone(v);

export class MemoryGraph {
  nodes: TesNode[] = [];
  edges: TesEdge[] = [];
  regions: TesRegion[] = [];
  calls: [GraphOperation, ...unknown[]][] = [];
  /** Operations to refuse, with the error text they reject with. */
  refuse: Partial<Record<GraphOperation, string>> = {};
  private seq = 0;

  private run<T>(op: GraphOperation, args: unknown[], body: () => T): Promise<T> {
    this.calls.push([op, ...args]);
    const refusal = this.refuse[op];
    if (refusal !== undefined) return Promise.reject(refusal);
    try {
      return Promise.resolve(clone(body()));
    } catch (err) {
      return Promise.reject(err);
    }
  }

  private node(id: string): TesNode {
    const n = this.nodes.find((x) => x.id === id);
    if (!n) throw "Query returned no rows";
    return n;
  }

  callsOf(op: GraphOperation): unknown[][] {
    return this.calls.filter((c) => c[0] === op).map((c) => c.slice(1));
  }

  readonly api: GraphApi = {
    getAllNodes: () => this.run("getAllNodes", [], () => this.nodes),
    getAllEdges: () => this.run("getAllEdges", [], () => this.edges),
    getAllRegions: () => this.run("getAllRegions", [], () => this.regions),
    createNode: (input) =>
      this.run("createNode", [input], () => {
        const node = makeNode(`n${++this.seq}`, {
          title: input.title,
          x: input.x,
          y: input.y,
          kind: input.kind ?? "standard",
        });
        this.nodes.push(node);
        return node;
      }),
    updateNode: (input) =>
      this.run("updateNode", [input], () => {
        const n = this.node(input.id);
        Object.assign(n, { title: input.title, x: input.x, y: input.y, color: input.color ?? null });
        return n;
      }),
    restoreNode: (node) =>
      this.run("restoreNode", [node], () => {
        this.nodes = [...this.nodes.filter((n) => n.id !== node.id), clone(node)];
        return node;
      }),
    deleteNode: (id) =>
      this.run("deleteNode", [id], () => {
        this.nodes = this.nodes.filter((n) => n.id !== id);
        this.edges = this.edges.filter((e) => e.sourceId !== id && e.targetId !== id);
        return null;
      }),
    updateNodePositions: (positions) =>
      this.run("updateNodePositions", [positions], () => {
        for (const p of positions) Object.assign(this.node(p.id), { x: p.x, y: p.y });
        return null;
      }),
    moveAndRaiseNodes: (moves) =>
      this.run("moveAndRaiseNodes", [moves], () => {
        const known = new Set(this.nodes.map((n) => n.id));
        for (const p of moves.positions) if (known.has(p.id)) Object.assign(this.node(p.id), { x: p.x, y: p.y });
        for (const z of moves.zOrders) if (known.has(z.id)) this.node(z.id).zOrder = z.zOrder;
        return null;
      }),
    deleteItems: ({ nodeIds, edgeIds }) =>
      this.run("deleteItems", [{ nodeIds, edgeIds }], () => {
        const nodes = new Set(nodeIds);
        const edges = new Set(edgeIds);
        this.nodes = this.nodes.filter((n) => !nodes.has(n.id));
        this.edges = this.edges.filter((e) => !edges.has(e.id) && !nodes.has(e.sourceId) && !nodes.has(e.targetId));
        return null;
      }),
    // All or none, as one transaction: an edge whose end is missing refuses the whole batch.
    restoreItems: ({ nodes, edges }) =>
      this.run("restoreItems", [{ nodes, edges }], () => {
        const ids = new Set([...this.nodes, ...nodes].map((n) => n.id));
        const orphan = edges.find((e) => !ids.has(e.sourceId) || !ids.has(e.targetId));
        if (orphan) throw "FOREIGN KEY constraint failed";
        const given = new Set(nodes.map((n) => n.id));
        const edgeIds = new Set(edges.map((e) => e.id));
        this.nodes = [...this.nodes.filter((n) => !given.has(n.id)), ...clone(nodes)];
        this.edges = [...this.edges.filter((e) => !edgeIds.has(e.id)), ...clone(edges)];
        return null;
      }),
    addNodeLink: (input) =>
      this.run("addNodeLink", [input], () => {
        const link = { id: `l${++this.seq}`, nodeId: input.nodeId, url: input.url, label: input.label ?? null };
        this.node(input.nodeId).links.push(link);
        return link;
      }),
    deleteNodeLink: (id) =>
      this.run("deleteNodeLink", [id], () => {
        for (const n of this.nodes) n.links = n.links.filter((l) => l.id !== id);
        return null;
      }),
    addNodeMedia: (input) =>
      this.run("addNodeMedia", [input], () => {
        const node = this.node(input.nodeId);
        const media = {
          ...makeMedia(`m${++this.seq}`, input.nodeId, node.media.length),
          label: input.label,
          src: input.src,
          srcType: input.srcType,
          mediaType: input.mediaType,
          showOnCard: input.showOnCard ?? true,
        };
        node.media.push(media);
        return media;
      }),
    updateNodeMedia: (id, label, src, srcType) =>
      this.run("updateNodeMedia", [id, label, src, srcType], () => ({ ...makeMedia(id, "n", 0), src, srcType })),
    updateNodeMediaShowOnCard: (id, showOnCard) => this.run("updateNodeMediaShowOnCard", [id, showOnCard], () => null),
    updateNodeMediaSortOrder: (id, sortOrder) => this.run("updateNodeMediaSortOrder", [id, sortOrder], () => null),
    deleteNodeMedia: (id) =>
      this.run("deleteNodeMedia", [id], () => {
        for (const n of this.nodes) n.media = n.media.filter((m) => m.id !== id);
        return null;
      }),
    setNodePinned: (id, pinned) => this.run("setNodePinned", [id, pinned], () => null),
    setNodeExpandPinned: (id, v) => this.run("setNodeExpandPinned", [id, v], () => null),
    setNodeZOrder: (id, zOrder) =>
      this.run("setNodeZOrder", [id, zOrder], () => Object.assign(this.node(id), { zOrder })),
    setNodeSize: (id, width, height) =>
      this.run("setNodeSize", [id, width, height], () =>
        Object.assign(this.node(id), { width: width ?? null, height: height ?? null }),
      ),
    setNodeRenderMarkdown: (id, v) =>
      this.run("setNodeRenderMarkdown", [id, v], () => {
        this.node(id).renderMarkdown = v;
        return null;
      }),
    setNodeShowThumbnail: (id, v) =>
      this.run("setNodeShowThumbnail", [id, v], () => {
        this.node(id).showThumbnail = v;
        return null;
      }),
    createEdge: (input) =>
      this.run("createEdge", [input], () => {
        const edge = makeEdge(`e${++this.seq}`, input.sourceId, input.targetId);
        this.edges.push(edge);
        return edge;
      }),
    updateEdge: (input) =>
      this.run("updateEdge", [input], () => Object.assign(this.edgeById(input.id), { label: input.label ?? null })),
    updateEdgeWaypoints: (input) =>
      this.run("updateEdgeWaypoints", [input], () =>
        Object.assign(this.edgeById(input.id), { waypoints: input.waypoints }),
      ),
    reconnectEdge: (id, sourceId, targetId, sourceHandle, targetHandle) =>
      this.run("reconnectEdge", [id, sourceId, targetId, sourceHandle, targetHandle], () =>
        Object.assign(this.edgeById(id), {
          sourceId,
          targetId,
          sourceHandle: sourceHandle ?? null,
          targetHandle: targetHandle ?? null,
        }),
      ),
    restoreEdge: (edge) =>
      this.run("restoreEdge", [edge], () => {
        this.edges = [...this.edges.filter((e) => e.id !== edge.id), clone(edge)];
        return edge;
      }),
    deleteEdge: (id) =>
      this.run("deleteEdge", [id], () => {
        this.edges = this.edges.filter((e) => e.id !== id);
        return null;
      }),
    createRegion: (input) =>
      this.run("createRegion", [input], () => {
        const region = makeRegion(`r${++this.seq}`, { ...input, color: input.color ?? null });
        this.regions.push(region);
        return region;
      }),
    updateRegion: (input) =>
      this.run("updateRegion", [input], () =>
        Object.assign(this.regionById(input.id), { ...input, color: input.color ?? null }),
      ),
    restoreRegion: (region) =>
      this.run("restoreRegion", [region], () => {
        this.regions = [...this.regions.filter((r) => r.id !== region.id), clone(region)];
        return region;
      }),
    deleteRegion: (id) =>
      this.run("deleteRegion", [id], () => {
        this.regions = this.regions.filter((r) => r.id !== id);
        return null;
      }),
    setRegionZOrder: (id, zOrder) =>
      this.run("setRegionZOrder", [id, zOrder], () => Object.assign(this.regionById(id), { zOrder })),
    setRegionLocked: (id, isLocked) =>
      this.run("setRegionLocked", [id, isLocked], () => Object.assign(this.regionById(id), { isLocked })),
    setRegionMinimized: (id, isMinimized) =>
      this.run("setRegionMinimized", [id, isMinimized], () => Object.assign(this.regionById(id), { isMinimized })),
  };

  private edgeById(id: string): TesEdge {
    const e = this.edges.find((x) => x.id === id);
    if (!e) throw "Query returned no rows";
    return e;
  }

  private regionById(id: string): TesRegion {
    const r = this.regions.find((x) => x.id === id);
    if (!r) throw "Query returned no rows";
    return r;
  }
}
