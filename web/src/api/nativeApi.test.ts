import { afterEach, describe, expect, it } from "vitest";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { GRAPH_OPERATIONS } from "./graphApi";
import { nativeApi, type NativeApi } from "./nativeApi";
import type { TesEdge, TesNode, TesRegion } from "./types";

const node = { id: "n1", title: "A" } as TesNode;
const edge = { id: "e1", sourceId: "n1", targetId: "n2" } as TesEdge;
const region = { id: "r1", title: "R" } as TesRegion;
const createNode = { title: "A", x: 1, y: 2 };
const updateNode = { id: "n1", title: "A", x: 1, y: 2 };

type Case = [wrapper: keyof NativeApi, call: (api: NativeApi) => Promise<unknown>, cmd: string, args: object];

// Every wrapper with the exact argument object the dispatcher reads by key.
const cases: Case[] = [
  ["getBuildInfo", (a) => a.getBuildInfo(), "get_build_info", {}],
  ["getAllNodes", (a) => a.getAllNodes(), "get_all_nodes", {}],
  ["createNode", (a) => a.createNode(createNode), "create_node", { input: createNode }],
  ["updateNode", (a) => a.updateNode(updateNode), "update_node", { input: updateNode }],
  ["restoreNode", (a) => a.restoreNode(node), "restore_node", { node }],
  ["deleteNode", (a) => a.deleteNode("n1"), "delete_node", { id: "n1" }],
  [
    "updateNodePositions",
    (a) => a.updateNodePositions([{ id: "n1", x: 3, y: 4 }]),
    "update_node_positions",
    { positions: [{ id: "n1", x: 3, y: 4 }] },
  ],
  [
    "addNodeLink",
    (a) => a.addNodeLink({ nodeId: "n1", url: "https://x" }),
    "add_node_link",
    { input: { nodeId: "n1", url: "https://x" } },
  ],
  ["deleteNodeLink", (a) => a.deleteNodeLink("l1"), "delete_node_link", { id: "l1" }],
  [
    "addNodeMedia",
    (a) => a.addNodeMedia({ nodeId: "n1", label: "", src: "/p.png", srcType: "file", mediaType: "image" }),
    "add_node_media",
    { input: { nodeId: "n1", label: "", src: "/p.png", srcType: "file", mediaType: "image" } },
  ],
  [
    "updateNodeMedia",
    (a) => a.updateNodeMedia("m1", undefined, "/q.png", "file"),
    "update_node_media",
    { id: "m1", label: null, src: "/q.png", srcType: "file" },
  ],
  [
    "updateNodeMediaShowOnCard",
    (a) => a.updateNodeMediaShowOnCard("m1", false),
    "update_node_media_show_on_card",
    { id: "m1", showOnCard: false },
  ],
  [
    "updateNodeMediaSortOrder",
    (a) => a.updateNodeMediaSortOrder("m1", 2),
    "update_node_media_sort_order",
    { id: "m1", sortOrder: 2 },
  ],
  ["deleteNodeMedia", (a) => a.deleteNodeMedia("m1"), "delete_node_media", { id: "m1" }],
  ["readLocalFile", (a) => a.readLocalFile("/f"), "read_local_file", { path: "/f" }],
  ["readTextFileHead", (a) => a.readTextFileHead("/f", 4096), "read_text_file_head", { path: "/f", maxBytes: 4096 }],
  [
    "extractOfficeThumbnail",
    (a) => a.extractOfficeThumbnail("/f.docx"),
    "extract_office_thumbnail",
    { path: "/f.docx" },
  ],
  ["setNodePinned", (a) => a.setNodePinned("n1", true), "set_node_pinned", { id: "n1", pinned: true }],
  [
    "setNodeExpandPinned",
    (a) => a.setNodeExpandPinned("n1", false),
    "set_node_expand_pinned",
    { id: "n1", expandPinned: false },
  ],
  ["setNodeZOrder", (a) => a.setNodeZOrder("n1", -3), "set_node_z_order", { id: "n1", zOrder: -3 }],
  ["setNodeSize", (a) => a.setNodeSize("n1", 120), "set_node_size", { id: "n1", width: 120, height: null }],
  [
    "setNodeRenderMarkdown",
    (a) => a.setNodeRenderMarkdown("n1", false),
    "set_node_render_markdown",
    { id: "n1", renderMarkdown: false },
  ],
  [
    "setNodeShowThumbnail",
    (a) => a.setNodeShowThumbnail("n1", true),
    "set_node_show_thumbnail",
    { id: "n1", showThumbnail: true },
  ],
  ["publishChange", (a) => a.publishChange(), "publish_change", {}],
  ["getAllEdges", (a) => a.getAllEdges(), "get_all_edges", {}],
  ["trace", (a) => a.trace("n1", "upstream"), "trace", { seedId: "n1", direction: "upstream" }],
  [
    "createEdge",
    (a) => a.createEdge({ sourceId: "n1", targetId: "n2" }),
    "create_edge",
    { input: { sourceId: "n1", targetId: "n2" } },
  ],
  ["updateEdge", (a) => a.updateEdge({ id: "e1", label: "x" }), "update_edge", { input: { id: "e1", label: "x" } }],
  [
    "updateEdgeWaypoints",
    (a) => a.updateEdgeWaypoints({ id: "e1", waypoints: [{ x: 1, y: 2 }] }),
    "update_edge_waypoints",
    { input: { id: "e1", waypoints: [{ x: 1, y: 2 }] } },
  ],
  [
    "reconnectEdge",
    (a) => a.reconnectEdge("e1", "n1", "n2", "right"),
    "reconnect_edge",
    { id: "e1", sourceId: "n1", targetId: "n2", sourceHandle: "right", targetHandle: null },
  ],
  ["restoreEdge", (a) => a.restoreEdge(edge), "restore_edge", { edge }],
  ["deleteEdge", (a) => a.deleteEdge("e1"), "delete_edge", { id: "e1" }],
  ["getGraphSettings", (a) => a.getGraphSettings(), "get_graph_settings", {}],
  ["setActivePreset", (a) => a.setActivePreset("p1"), "set_active_preset", { id: "p1" }],
  ["createPreset", (a) => a.createPreset({ name: "P" }), "create_preset", { input: { name: "P" } }],
  [
    "duplicatePreset",
    (a) => a.duplicatePreset({ id: "p1", newName: "Q" }),
    "duplicate_preset",
    { input: { id: "p1", newName: "Q" } },
  ],
  ["renamePreset", (a) => a.renamePreset({ id: "p1", name: "R" }), "rename_preset", { input: { id: "p1", name: "R" } }],
  ["deletePreset", (a) => a.deletePreset("p1"), "delete_preset", { id: "p1" }],
  [
    "createNodeParamDef",
    (a) =>
      a.createNodeParamDef({
        presetId: "p1",
        displayName: "D",
        paramType: "text",
        drivesColor: false,
        showOnCardDefault: true,
      }),
    "create_node_param_def",
    { input: { presetId: "p1", displayName: "D", paramType: "text", drivesColor: false, showOnCardDefault: true } },
  ],
  [
    "updateNodeParamDef",
    (a) => a.updateNodeParamDef({ id: "d1", displayName: "D", paramType: "text", showOnCardDefault: false }),
    "update_node_param_def",
    { input: { id: "d1", displayName: "D", paramType: "text", showOnCardDefault: false } },
  ],
  ["deleteNodeParamDef", (a) => a.deleteNodeParamDef("d1"), "delete_node_param_def", { id: "d1" }],
  ["setDrivesColor", (a) => a.setDrivesColor("d1"), "set_drives_color", { id: "d1" }],
  [
    "createParamOption",
    (a) => a.createParamOption({ paramDefId: "d1", label: "L" }),
    "create_param_option",
    { input: { paramDefId: "d1", label: "L" } },
  ],
  [
    "updateParamOption",
    (a) => a.updateParamOption({ id: "o1", label: "L", color: null }),
    "update_param_option",
    { input: { id: "o1", label: "L", color: null } },
  ],
  ["deleteParamOption", (a) => a.deleteParamOption("o1"), "delete_param_option", { id: "o1" }],
  [
    "createEdgeParamDef",
    (a) =>
      a.createEdgeParamDef({
        presetId: "p1",
        displayName: "W",
        paramType: "number",
        drivesArrow: false,
        drivesStyle: false,
        drivesColor: false,
        drivesWidth: true,
      }),
    "create_edge_param_def",
    {
      input: {
        presetId: "p1",
        displayName: "W",
        paramType: "number",
        drivesArrow: false,
        drivesStyle: false,
        drivesColor: false,
        drivesWidth: true,
      },
    },
  ],
  [
    "updateEdgeParamDef",
    (a) => a.updateEdgeParamDef({ id: "d2", displayName: "W", paramType: "number" }),
    "update_edge_param_def",
    { input: { id: "d2", displayName: "W", paramType: "number" } },
  ],
  ["deleteEdgeParamDef", (a) => a.deleteEdgeParamDef("d2"), "delete_edge_param_def", { id: "d2" }],
  ["setEdgeDrive", (a) => a.setEdgeDrive("d2", "width"), "set_edge_drive", { id: "d2", drive: "width" }],
  [
    "createEdgeParamOption",
    (a) => a.createEdgeParamOption({ paramDefId: "d2", label: "L", color: "#fff" }),
    "create_edge_param_option",
    { input: { paramDefId: "d2", label: "L", color: "#fff" } },
  ],
  [
    "updateEdgeParamOption",
    (a) => a.updateEdgeParamOption({ id: "o2", label: "M" }),
    "update_edge_param_option",
    { input: { id: "o2", label: "M" } },
  ],
  ["deleteEdgeParamOption", (a) => a.deleteEdgeParamOption("o2"), "delete_edge_param_option", { id: "o2" }],
  ["getAllRegions", (a) => a.getAllRegions(), "get_all_regions", {}],
  [
    "createRegion",
    (a) => a.createRegion({ title: "R", x: 0, y: 0, width: 400, height: 300 }),
    "create_region",
    { input: { title: "R", x: 0, y: 0, width: 400, height: 300 } },
  ],
  [
    "updateRegion",
    (a) => a.updateRegion({ id: "r1", title: "R", width: 1, height: 2, x: 3, y: 4 }),
    "update_region",
    { input: { id: "r1", title: "R", width: 1, height: 2, x: 3, y: 4 } },
  ],
  ["restoreRegion", (a) => a.restoreRegion(region), "restore_region", { region }],
  ["deleteRegion", (a) => a.deleteRegion("r1"), "delete_region", { id: "r1" }],
  ["setRegionZOrder", (a) => a.setRegionZOrder("r1", 4), "set_region_z_order", { id: "r1", zOrder: 4 }],
  ["setRegionLocked", (a) => a.setRegionLocked("r1", true), "set_region_locked", { id: "r1", locked: true }],
  [
    "setRegionMinimized",
    (a) => a.setRegionMinimized("r1", false),
    "set_region_minimized",
    { id: "r1", minimized: false },
  ],
  ["getAppSetting", (a) => a.getAppSetting("snap_to_grid"), "get_app_setting", { key: "snap_to_grid" }],
  [
    "setAppSetting",
    (a) => a.setAppSetting("snap_to_grid", "true"),
    "set_app_setting",
    { key: "snap_to_grid", value: "true" },
  ],
  ["getDisplayName", (a) => a.getDisplayName(), "get_display_name", {}],
  ["setDisplayName", (a) => a.setDisplayName("Ana"), "set_display_name", { name: "Ana" }],
  ["getLanAddress", (a) => a.getLanAddress(), "get_lan_address", {}],
  [
    "startHostSession",
    (a) => a.startHostSession("ABCD-EFGH-JKMN", "editor"),
    "start_host_session",
    { token: "ABCD-EFGH-JKMN", role: "editor" },
  ],
  ["stopHostSession", (a) => a.stopHostSession(), "stop_host_session", {}],
  [
    "startGuestBridge",
    (a) => a.startGuestBridge("10.0.0.2:57400", "ab".repeat(32)),
    "start_guest_bridge",
    { host: "10.0.0.2:57400", fingerprint: "ab".repeat(32) },
  ],
  ["stopGuestBridge", (a) => a.stopGuestBridge(), "stop_guest_bridge", {}],
  ["saveGraphToPath", (a) => a.saveGraphToPath("/g.tessarin"), "save_graph_to_path", { path: "/g.tessarin" }],
  ["writeTextFile", (a) => a.writeTextFile("/t.txt", ""), "write_text_file", { path: "/t.txt", content: "" }],
  [
    "writeBinaryFile",
    (a) => a.writeBinaryFile("/b.png", new Uint8Array([0, 255])),
    "write_binary_file",
    { path: "/b.png", bytes: [0, 255] },
  ],
  ["getTabs", (a) => a.getTabs(), "get_tabs", {}],
  ["createTab", (a) => a.createTab("New", "p1"), "create_tab", { name: "New", presetId: "p1" }],
  ["switchTab", (a) => a.switchTab("t1"), "switch_tab", { id: "t1" }],
  ["closeTab", (a) => a.closeTab("t1"), "close_tab", { id: "t1", deleteDb: false }],
  ["setTabDirty", (a) => a.setTabDirty("t1", true), "set_tab_dirty", { id: "t1", dirty: true }],
  ["recomputeActiveTabDirty", (a) => a.recomputeActiveTabDirty(), "recompute_active_tab_dirty", {}],
  ["renameTab", (a) => a.renameTab("t1", "B"), "rename_tab", { id: "t1", name: "B" }],
  [
    "setTabSavePath",
    (a) => a.setTabSavePath("t1", "/g.tessarin"),
    "set_tab_save_path",
    { id: "t1", path: "/g.tessarin" },
  ],
  ["getRecentProjects", (a) => a.getRecentProjects(), "get_recent_projects", {}],
  [
    "recordRecentProject",
    (a) => a.recordRecentProject("G", "/g.tessarin"),
    "record_recent_project",
    { name: "G", path: "/g.tessarin" },
  ],
  [
    "removeRecentProject",
    (a) => a.removeRecentProject("/g.tessarin"),
    "remove_recent_project",
    { path: "/g.tessarin" },
  ],
  ["openPathAsTab", (a) => a.openPathAsTab("/g.tessarin"), "open_path_as_tab", { path: "/g.tessarin" }],
];

describe("nativeApi", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge?.uninstall());

  it.each(cases)("%s sends its command with the exact argument object", async (_name, call, cmd, args) => {
    bridge = installBridge();
    await call(nativeApi);
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it("has a case for every wrapper and offers the 34 graph operations", () => {
    expect(new Set(cases.map((c) => c[0]))).toEqual(new Set(Object.keys(nativeApi)));
    expect(cases).toHaveLength(Object.keys(nativeApi).length);
    expect(GRAPH_OPERATIONS).toHaveLength(34);
    for (const op of GRAPH_OPERATIONS) expect(typeof nativeApi[op]).toBe("function");
  });

  it.each([
    ["one argument", (a: NativeApi) => a.closeTab("t1"), false],
    ["deleteDb undefined", (a: NativeApi) => a.closeTab("t1", undefined), false],
    ["deleteDb true", (a: NativeApi) => a.closeTab("t1", true), true],
  ])("closeTab always sends deleteDb (%s)", async (_label, call, deleteDb) => {
    bridge = installBridge();
    await call(nativeApi);
    expect(bridge.calls[0].args).toEqual({ id: "t1", deleteDb });
  });

  it("sends an empty object, never nothing, for a wrapper without arguments", async () => {
    bridge = installBridge();
    await nativeApi.getAllNodes();
    await nativeApi.publishChange();
    for (const call of bridge.calls) expect(call.args).toStrictEqual({});
  });

  it("hands back the command's answer and its error text unchanged", async () => {
    bridge = installBridge((cmd) => {
      if (cmd === "get_build_info") return { version: "0.9.13", buildDate: "2026-06-16" };
      throw "No active tab";
    });
    await expect(nativeApi.getBuildInfo()).resolves.toEqual({ version: "0.9.13", buildDate: "2026-06-16" });
    await expect(nativeApi.deleteNode("n1")).rejects.toBe("No active tab");
    await expect(nativeApi.publishChange()).rejects.toBe("No active tab");
  });

  it("resolves a command without a result with null", async () => {
    bridge = installBridge(() => null);
    await expect(nativeApi.deleteNode("n1")).resolves.toBeNull();
  });
});
