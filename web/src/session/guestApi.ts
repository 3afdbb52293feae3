// The graph operations of a guest workspace, carried over HTTP to the host's
// session server through the local bridge. Same names, arguments and answers as
// the native commands they stand in for.

import type { GraphApi } from "../api/graphApi";
import { nativeApi } from "../api/nativeApi";
import type { AddMediaInput, GraphExport, NodeMedia, TesNode } from "../api/types";
import { isGivenPath } from "../shell/givenPaths";

/** Guest list reads within this window share one graph request. */
export const GRAPH_SHARE_MS = 50;
export const NOT_IN_SESSION = " isn't available in a shared session.";
export const REUPLOAD_REFUSED = "Re-uploading a host file isn't available in a shared session.";

export interface GuestApiDeps {
  fetch?: typeof fetch;
  readLocalFile?: (path: string) => Promise<ArrayLike<number>>;
}

/** The run of ASCII letters and digits after the path's last dot, when the path ends that way. */
export function uploadExtension(path: string): string {
  return /\.([A-Za-z0-9]+)$/.exec(path)?.[1] ?? "";
}

const id = encodeURIComponent;
const query = (pairs: Record<string, string>) =>
  Object.entries(pairs)
    .map(([k, v]) => k + "=" + encodeURIComponent(v))
    .join("&");

export function createGuestApi(base: string, token: string, deps: GuestApiDeps = {}): GraphApi {
  const root = base.replace(/\/+$/, "");
  const send = deps.fetch ?? ((input, init) => fetch(input, init));
  const readLocalFile = deps.readLocalFile ?? nativeApi.readLocalFile;
  const authorization = "Bearer " + token;

  async function request<T>(method: string, path: string, body?: unknown): Promise<T> {
    const headers: Record<string, string> = { Authorization: authorization };
    const init: RequestInit = { method, headers };
    if (body !== undefined) {
      headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    const res = await send(root + path, init);
    if (!res.ok) throw new Error(`${method} ${path} → HTTP ${res.status}`);
    const text = await res.text();
    return (text === "" ? undefined : JSON.parse(text)) as T;
  }

  // Which file each media item points at on the host, from every answer that shows it.
  const mediaSrc = new Map<string, string>();
  const seeMedia = (items: readonly NodeMedia[]) => items.forEach((m) => mediaSrc.set(m.id, m.src));
  const seeNode = (node: TesNode) => {
    seeMedia(node.media ?? []);
    return node;
  };
  const seeOne = (media: NodeMedia) => {
    seeMedia([media]);
    return media;
  };

  let shared: { at: number; graph: Promise<GraphExport> } | null = null;
  const graph = () => {
    const now = Date.now();
    if (!shared || now - shared.at >= GRAPH_SHARE_MS) {
      const pending = request<GraphExport>("GET", "/api/graph").then((g) => {
        g.nodes.forEach(seeNode);
        return g;
      });
      shared = { at: now, graph: pending };
    }
    return shared.graph;
  };

  async function upload(path: string, pairs: Record<string, string>, file: string): Promise<NodeMedia> {
    const bytes = await readLocalFile(file);
    const res = await send(root + path + "?" + query(pairs), {
      method: "POST",
      headers: { Authorization: authorization, "Content-Type": "application/octet-stream" },
      body: Uint8Array.from(bytes),
    });
    if (!res.ok) throw new Error("media upload → HTTP " + res.status);
    return seeOne((await res.json()) as NodeMedia);
  }

  // A file item's path is on the host unless this user gave it here; that one is never read.
  const refuseHostFile = (path: string) => (isGivenPath(path) ? null : Promise.reject(new Error(REUPLOAD_REFUSED)));

  const patchNode = (nodeId: string, body: object) => request<TesNode>("PATCH", `/api/nodes/${id(nodeId)}`, body);
  const patchMedia = (mediaId: string, body: object) => request<NodeMedia>("PATCH", `/api/media/${id(mediaId)}`, body);
  const patchRegion = (regionId: string, body: object) => request<never>("PATCH", `/api/regions/${id(regionId)}`, body);
  // A whole update record goes as PUT, where a field left out or null is cleared; PATCH keeps
  // the stored value of a null field, so a guest's clearing would be lost on the host.
  const put = <T>(path: string, input: { id: string }) => request<T>("PUT", `${path}/${id(input.id)}`, input);

  type One = Omit<GraphApi, "moveAndRaiseNodes" | "deleteItems" | "restoreItems">;
  const one: One = {
    getAllNodes: async () => (await graph()).nodes,
    createNode: (input) => request("POST", "/api/nodes", input),
    updateNode: (input) => put("/api/nodes", input),
    restoreNode: async (node) => seeNode(await request<TesNode>("POST", "/api/nodes/restore", node)),
    deleteNode: (nodeId) => request("DELETE", `/api/nodes/${id(nodeId)}`),
    updateNodePositions: (positions) =>
      request(
        "PATCH",
        "/api/nodes/batch-positions",
        positions.map(({ id, x, y }) => ({ id, x, y })),
      ),
    addNodeLink: (input) =>
      request("POST", `/api/nodes/${id(input.nodeId)}/links`, { url: input.url, label: input.label ?? null }),
    deleteNodeLink: (linkId) => request("DELETE", `/api/links/${id(linkId)}`),
    addNodeMedia: async (input: AddMediaInput) => {
      const showOnCard = input.showOnCard !== false;
      if (input.srcType === "file") {
        const refused = refuseHostFile(input.src);
        if (refused) return refused;
        const pairs = {
          label: input.label ?? "",
          mediaType: input.mediaType,
          showOnCard: String(showOnCard),
          ext: uploadExtension(input.src),
        };
        return upload(`/api/nodes/${id(input.nodeId)}/media/file`, pairs, input.src);
      }
      const body = { ...input, srcType: "url", showOnCard };
      return seeOne(await request<NodeMedia>("POST", `/api/nodes/${id(input.nodeId)}/media`, body));
    },
    updateNodeMedia: async (mediaId, label, src, srcType) => {
      if (srcType !== "file") return seeOne(await patchMedia(mediaId, { label: label ?? null, src, srcType: "url" }));
      // The item keeps its file on the host: only the label changes.
      if (mediaSrc.get(mediaId) !== src) {
        const refused = refuseHostFile(src);
        if (refused) return refused;
        await upload(`/api/media/${id(mediaId)}/file`, { ext: uploadExtension(src) }, src);
      }
      return seeOne(await patchMedia(mediaId, { label: label ?? null }));
    },
    updateNodeMediaShowOnCard: (mediaId, showOnCard) => patchMedia(mediaId, { showOnCard }) as Promise<never>,
    updateNodeMediaSortOrder: (mediaId, sortOrder) => patchMedia(mediaId, { sortOrder }) as Promise<never>,
    deleteNodeMedia: (mediaId) => request("DELETE", `/api/media/${id(mediaId)}`),
    setNodePinned: (nodeId, isPinned) => patchNode(nodeId, { isPinned }) as Promise<never>,
    setNodeExpandPinned: (nodeId, isExpandPinned) => patchNode(nodeId, { isExpandPinned }) as Promise<never>,
    setNodeZOrder: (nodeId, zOrder) => patchNode(nodeId, { zOrder }),
    setNodeSize: (nodeId, width, height) =>
      request("PUT", `/api/nodes/${id(nodeId)}/size`, { id: nodeId, width: width ?? null, height: height ?? null }),
    setNodeRenderMarkdown: (nodeId, renderMarkdown) => patchNode(nodeId, { renderMarkdown }) as Promise<never>,
    setNodeShowThumbnail: (nodeId, showThumbnail) => patchNode(nodeId, { showThumbnail }) as Promise<never>,
    getAllEdges: async () => (await graph()).edges,
    createEdge: (input) => request("POST", "/api/edges", input),
    updateEdge: (input) => put("/api/edges", input),
    updateEdgeWaypoints: () => Promise.reject(new Error("Edge waypoints" + NOT_IN_SESSION)),
    reconnectEdge: (edgeId, sourceId, targetId, sourceHandle, targetHandle) =>
      request("PATCH", `/api/edges/${id(edgeId)}`, {
        sourceId,
        targetId,
        sourceHandle: sourceHandle ?? null,
        targetHandle: targetHandle ?? null,
      }),
    restoreEdge: (edge) => request("POST", "/api/edges/restore", edge),
    deleteEdge: (edgeId) => request("DELETE", `/api/edges/${id(edgeId)}`),
    getAllRegions: async () => (await graph()).regions,
    createRegion: (input) => request("POST", "/api/regions", input),
    updateRegion: (input) => put("/api/regions", input),
    restoreRegion: (region) => request("POST", "/api/regions/restore", region),
    deleteRegion: (regionId) => request("DELETE", `/api/regions/${id(regionId)}`),
    setRegionZOrder: (regionId, zOrder) => patchRegion(regionId, { zOrder }),
    setRegionLocked: (regionId, isLocked) => patchRegion(regionId, { isLocked }),
    setRegionMinimized: (regionId, isMinimized) => patchRegion(regionId, { isMinimized }),
  };
  // The host's routes take one item at a time: a batch is their calls, nodes before the edges that need them.
  return {
    ...one,
    moveAndRaiseNodes: async ({ positions, zOrders }) => {
      await one.updateNodePositions(positions);
      await Promise.all(zOrders.map((z) => one.setNodeZOrder(z.id, z.zOrder)));
      return null;
    },
    deleteItems: async ({ nodeIds, edgeIds }) => {
      await Promise.all([...edgeIds.map(one.deleteEdge), ...nodeIds.map(one.deleteNode)]);
      return null;
    },
    restoreItems: async ({ nodes, edges }) => {
      await Promise.all(nodes.map(one.restoreNode));
      await Promise.all(edges.map(one.restoreEdge));
      return null;
    },
  };
}
