import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GraphApi } from "../api/graphApi";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { forgetGivenPaths, noteGivenPath } from "../shell/givenPaths";
import { createGuestApi, REUPLOAD_REFUSED, uploadExtension } from "./guestApi";

interface Sent {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

/** A host behind the bridge that records each request and answers with the next queued status and text. */
function fakeHost() {
  const sent: Sent[] = [];
  const answers: { status: number; text: string }[] = [];
  const fetch = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    const body = init?.body;
    sent.push({
      method: init?.method ?? "GET",
      url: String(url),
      headers: { ...(init?.headers as Record<string, string>) },
      body: typeof body === "string" ? JSON.parse(body) : body instanceof Uint8Array ? [...body] : body,
    });
    const { status, text } = answers.shift() ?? { status: 200, text: "{}" };
    return new Response(status === 204 ? null : text, { status });
  });
  const answer = (status: number, value: unknown = {}) =>
    answers.push({ status, text: typeof value === "string" ? value : JSON.stringify(value) });
  return { sent, fetch: fetch as unknown as typeof globalThis.fetch, answer };
}

const BASE = "http://127.0.0.1:4711";
const AUTH = "Bearer AB12-CD34-EF56";

describe("the guest client", () => {
  let host: ReturnType<typeof fakeHost>;
  let readLocalFile: ReturnType<typeof vi.fn<(path: string) => Promise<number[]>>>;
  let api: GraphApi;
  beforeEach(() => {
    host = fakeHost();
    readLocalFile = vi.fn(async () => [1, 2, 3]);
    api = createGuestApi(BASE + "/", "AB12-CD34-EF56", { fetch: host.fetch, readLocalFile });
  });
  afterEach(() => {
    forgetGivenPaths();
    vi.useRealTimers();
  });

  const node = makeNode("n1");
  const edge = makeEdge("e1", "a", "b");
  const region = makeRegion("r1");
  const update = { id: "n/1", title: "T", x: 1, y: 2, paramValues: [] };

  it.each<[string, (api: GraphApi) => Promise<unknown>, string, string, unknown]>([
    [
      "createNode",
      (a) => a.createNode({ title: "T", x: 1, y: 2, paramValues: [] }),
      "POST",
      "/api/nodes",
      { title: "T", x: 1, y: 2, paramValues: [] },
    ],
    // Whole records go as PUT: the host clears what they leave out or set to null.
    ["updateNode", (a) => a.updateNode(update), "PUT", "/api/nodes/n%2F1", update],
    ["restoreNode", (a) => a.restoreNode(node), "POST", "/api/nodes/restore", node],
    ["deleteNode", (a) => a.deleteNode("n 1"), "DELETE", "/api/nodes/n%201", undefined],
    [
      "updateNodePositions",
      (a) => a.updateNodePositions([{ id: "n1", x: 3, y: 4 }]),
      "PATCH",
      "/api/nodes/batch-positions",
      [{ id: "n1", x: 3, y: 4 }],
    ],
    [
      "addNodeLink",
      (a) => a.addNodeLink({ nodeId: "n1", url: "https://x" }),
      "POST",
      "/api/nodes/n1/links",
      { url: "https://x", label: null },
    ],
    ["deleteNodeLink", (a) => a.deleteNodeLink("l1"), "DELETE", "/api/links/l1", undefined],
    [
      "addNodeMedia url",
      (a) => a.addNodeMedia({ nodeId: "n1", label: "L", src: "https://v", srcType: "url", mediaType: "video" }),
      "POST",
      "/api/nodes/n1/media",
      { nodeId: "n1", label: "L", src: "https://v", srcType: "url", mediaType: "video", showOnCard: true },
    ],
    [
      "updateNodeMedia url",
      (a) => a.updateNodeMedia("m1", null, "https://v", "url"),
      "PATCH",
      "/api/media/m1",
      { label: null, src: "https://v", srcType: "url" },
    ],
    [
      "updateNodeMediaShowOnCard",
      (a) => a.updateNodeMediaShowOnCard("m1", false),
      "PATCH",
      "/api/media/m1",
      { showOnCard: false },
    ],
    [
      "updateNodeMediaSortOrder",
      (a) => a.updateNodeMediaSortOrder("m1", 2),
      "PATCH",
      "/api/media/m1",
      { sortOrder: 2 },
    ],
    ["deleteNodeMedia", (a) => a.deleteNodeMedia("m1"), "DELETE", "/api/media/m1", undefined],
    ["setNodePinned", (a) => a.setNodePinned("n1", true), "PATCH", "/api/nodes/n1", { isPinned: true }],
    [
      "setNodeExpandPinned",
      (a) => a.setNodeExpandPinned("n1", false),
      "PATCH",
      "/api/nodes/n1",
      { isExpandPinned: false },
    ],
    ["setNodeZOrder", (a) => a.setNodeZOrder("n1", 7), "PATCH", "/api/nodes/n1", { zOrder: 7 }],
    [
      "setNodeSize",
      (a) => a.setNodeSize("n1", 300),
      "PUT",
      "/api/nodes/n1/size",
      { id: "n1", width: 300, height: null },
    ],
    [
      "setNodeRenderMarkdown",
      (a) => a.setNodeRenderMarkdown("n1", false),
      "PATCH",
      "/api/nodes/n1",
      { renderMarkdown: false },
    ],
    [
      "setNodeShowThumbnail",
      (a) => a.setNodeShowThumbnail("n1", true),
      "PATCH",
      "/api/nodes/n1",
      { showThumbnail: true },
    ],
    [
      "createEdge",
      (a) => a.createEdge({ sourceId: "a", targetId: "b", paramValues: [] }),
      "POST",
      "/api/edges",
      { sourceId: "a", targetId: "b", paramValues: [] },
    ],
    [
      "updateEdge",
      (a) => a.updateEdge({ id: "e1", paramValues: [] }),
      "PUT",
      "/api/edges/e1",
      { id: "e1", paramValues: [] },
    ],
    [
      "reconnectEdge",
      (a) => a.reconnectEdge("e1", "a", "c", "right"),
      "PATCH",
      "/api/edges/e1",
      { sourceId: "a", targetId: "c", sourceHandle: "right", targetHandle: null },
    ],
    ["restoreEdge", (a) => a.restoreEdge(edge), "POST", "/api/edges/restore", edge],
    ["deleteEdge", (a) => a.deleteEdge("e1"), "DELETE", "/api/edges/e1", undefined],
    [
      "createRegion",
      (a) => a.createRegion({ title: "R", x: 0, y: 0, width: 10, height: 10 }),
      "POST",
      "/api/regions",
      { title: "R", x: 0, y: 0, width: 10, height: 10 },
    ],
    ["updateRegion", (a) => a.updateRegion({ ...region }), "PUT", "/api/regions/r1", region],
    ["restoreRegion", (a) => a.restoreRegion(region), "POST", "/api/regions/restore", region],
    ["deleteRegion", (a) => a.deleteRegion("r1"), "DELETE", "/api/regions/r1", undefined],
    ["setRegionZOrder", (a) => a.setRegionZOrder("r1", -2), "PATCH", "/api/regions/r1", { zOrder: -2 }],
    ["setRegionLocked", (a) => a.setRegionLocked("r1", true), "PATCH", "/api/regions/r1", { isLocked: true }],
    ["setRegionMinimized", (a) => a.setRegionMinimized("r1", true), "PATCH", "/api/regions/r1", { isMinimized: true }],
  ])("%s goes out as its route", async (_name, call, method, path, body) => {
    await call(api);
    expect(host.sent).toHaveLength(1);
    const [req] = host.sent;
    expect([req.method, req.url, req.body]).toEqual([method, BASE + path, body]);
    // Only a request with a body says what it carries.
    expect(req.headers).toEqual(
      body === undefined ? { Authorization: AUTH } : { Authorization: AUTH, "Content-Type": "application/json" },
    );
  });

  it("answers the parsed body, nothing for an empty one, and names a refusal by method, path and status", async () => {
    host.answer(200, node);
    expect(await api.setNodeZOrder("n1", 1)).toEqual(node);
    host.answer(204);
    expect(await api.deleteNode("n1")).toBeUndefined();
    host.answer(403, { error: "read-only" });
    await expect(api.updateNode({ ...update, id: "a/b" })).rejects.toThrow(/^PUT \/api\/nodes\/a%2Fb → HTTP 403$/);
  });

  it("refuses edge waypoints without a request", async () => {
    await expect(api.updateEdgeWaypoints({ id: "e1", waypoints: null })).rejects.toThrow(
      /^Edge waypoints isn't available in a shared session\.$/,
    );
    expect(host.sent).toEqual([]);
  });

  it("the list getters share one graph read for 50 ms, a failure as well as an answer", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const graph = { nodes: [node], edges: [edge], regions: [region], settings: {} };
    host.answer(200, graph);
    const [nodes, edges] = await Promise.all([api.getAllNodes(), api.getAllEdges()]);
    vi.advanceTimersByTime(40);
    expect([nodes, edges, await api.getAllRegions()]).toEqual([[node], [edge], [region]]);
    expect(host.sent.map((r) => r.method + " " + r.url)).toEqual(["GET " + BASE + "/api/graph"]);

    vi.advanceTimersByTime(20); // 60 ms after the first
    host.answer(500);
    await expect(api.getAllNodes()).rejects.toThrow("GET /api/graph → HTTP 500");
    vi.advanceTimersByTime(49);
    await expect(api.getAllEdges()).rejects.toThrow("GET /api/graph → HTTP 500");
    expect(host.sent).toHaveLength(2);
  });

  it.each([
    ["/p/shot.PNG", "PNG"],
    ["/p/archive.tar.gz", "gz"],
    ["/p/noext", ""],
    ["/p/name.", ""],
    ["/p.d/file", ""],
  ])("a picked %s uploads its bytes with ext %j", async (path, ext) => {
    noteGivenPath(path);
    host.answer(201, { id: "m9", src: "/host/m9" });
    await api.addNodeMedia({ nodeId: "n1", label: "", src: path, srcType: "file", mediaType: "image" });
    expect(readLocalFile).toHaveBeenCalledWith(path);
    const [req] = host.sent;
    expect([req.method, req.url, req.body]).toEqual([
      "POST",
      `${BASE}/api/nodes/n1/media/file?label=&mediaType=image&showOnCard=true&ext=${ext}`,
      [1, 2, 3],
    ]);
    expect(req.headers).toEqual({ Authorization: AUTH, "Content-Type": "application/octet-stream" });
    expect(uploadExtension(path)).toBe(ext);
  });

  it("an upload refused by the host rejects with its status", async () => {
    noteGivenPath("/p/big.mp4");
    host.answer(413, "too large");
    await expect(
      api.addNodeMedia({
        nodeId: "n1",
        label: "Big",
        src: "/p/big.mp4",
        srcType: "file",
        mediaType: "video",
        showOnCard: false,
      }),
    ).rejects.toThrow(/^media upload → HTTP 413$/);
    expect(host.sent[0].url).toBe(`${BASE}/api/nodes/n1/media/file?label=Big&mediaType=video&showOnCard=false&ext=mp4`);
  });

  it("a file edit uploads a newly picked file to the item, then patches the label", async () => {
    noteGivenPath("/p/new.jpg");
    host.answer(200, { id: "m1", src: "/host/m1.jpg" });
    host.answer(200, { id: "m1", label: "New", src: "/host/m1.jpg" });
    expect(await api.updateNodeMedia("m1", "New", "/p/new.jpg", "file")).toEqual({
      id: "m1",
      label: "New",
      src: "/host/m1.jpg",
    });
    expect(host.sent.map((r) => [r.method, r.url, r.body])).toEqual([
      ["POST", `${BASE}/api/media/m1/file?ext=jpg`, [1, 2, 3]],
      ["PATCH", `${BASE}/api/media/m1`, { label: "New" }],
    ]);
  });

  it("never reads a host's file path from this disk: a label edit patches only the label, a re-upload is refused", async () => {
    const hostFile = {
      id: "m1",
      nodeId: "n1",
      label: "Old",
      src: "/srv/session-media/m1.png",
      srcType: "file",
      mediaType: "image",
      sortOrder: 0,
      showOnCard: true,
    };
    host.answer(200, { nodes: [makeNode("n1", { media: [hostFile] })], edges: [], regions: [] });
    await api.getAllNodes();
    host.answer(200, { ...hostFile, label: "Renamed" });
    await api.updateNodeMedia("m1", "Renamed", hostFile.src, "file");
    expect(host.sent.slice(1).map((r) => [r.method, r.url, r.body])).toEqual([
      ["PATCH", `${BASE}/api/media/m1`, { label: "Renamed" }],
    ]);

    // Undoing a removal adds the item again with its host path; another item's path is not this one's.
    const sentBefore = host.sent.length;
    await expect(api.addNodeMedia({ ...hostFile, label: "Old" })).rejects.toThrow(REUPLOAD_REFUSED);
    await expect(api.updateNodeMedia("m2", "x", hostFile.src, "file")).rejects.toThrow(REUPLOAD_REFUSED);
    expect(host.sent).toHaveLength(sentBefore);
    expect(readLocalFile).not.toHaveBeenCalled();
  });
});
