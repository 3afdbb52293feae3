// One thin wrapper per native command: it names the command, packs the argument
// object the dispatcher reads by key, and hands back the dispatcher's promise.
// No caching, retrying or error translation: callers decide what a failure means.

import { invoke, invokeJson } from "../shell/bridge";
import { sentInPieces } from "./listsJson";
import type {
  AddLinkInput,
  AddMediaInput,
  BuildInfo,
  CreateEdgeInput,
  CreateEdgeParamDefInput,
  CreateNodeInput,
  CreateNodeParamDefInput,
  CreateParamOptionInput,
  CreatePresetInput,
  CreateRegionInput,
  DuplicatePresetInput,
  GraphChanges,
  GraphSettings,
  HostSessionInfo,
  ItemIds,
  ItemRecords,
  NodeLink,
  NodeMedia,
  NodeMoves,
  NodePosition,
  RecentProjectInfo,
  RenamePresetInput,
  TabInfo,
  TesEdge,
  TesNode,
  TesRegion,
  TraceResult,
  UpdateEdgeInput,
  UpdateEdgeParamDefInput,
  UpdateEdgeWaypointsInput,
  UpdateNodeInput,
  UpdateNodeParamDefInput,
  UpdateParamOptionInput,
  UpdateRegionInput,
} from "./types";

/** Byte arrays travel as JSON arrays of numbers 0 to 255. */
export type Bytes = ArrayLike<number>;

let restoreBatches = 0;

/**
 * Thousands of records: their text is made over several frames and handed over in pieces, so that no frame
 * hands over all of it. The native side keeps the first pieces (under `batch`, or a name made here) and writes
 * them with the last in one transaction: all are stored or none.
 */
async function restoreItems(items: ItemRecords, batch: string | null = null): Promise<null> {
  await sentInPieces(items, async (json, last) => {
    if (!last) batch ??= `restore-${Date.now()}-${++restoreBatches}`;
    await invokeJson<null>(
      last ? "restore_items" : "stage_restore_items",
      `{"items":${json},"batch":${JSON.stringify(batch)}}`,
    );
  });
  return null;
}

export const nativeApi = {
  getBuildInfo: () => invoke<BuildInfo>("get_build_info", {}),

  getAllNodes: () => invoke<TesNode[]>("get_all_nodes", {}),
  createNode: (input: CreateNodeInput) => invoke<TesNode>("create_node", { input }),
  updateNode: (input: UpdateNodeInput) => invoke<TesNode>("update_node", { input }),
  restoreNode: (node: TesNode) => invoke<TesNode>("restore_node", { node }),
  deleteNode: (id: string) => invoke<null>("delete_node", { id }),
  updateNodePositions: (positions: NodePosition[]) => invoke<null>("update_node_positions", { positions }),
  moveAndRaiseNodes: (moves: NodeMoves) => invoke<null>("move_and_raise_nodes", { moves }),
  deleteItems: (items: ItemIds) => invoke<null>("delete_items", { items }),
  restoreItems,
  addNodeLink: (input: AddLinkInput) => invoke<NodeLink>("add_node_link", { input }),
  deleteNodeLink: (id: string) => invoke<null>("delete_node_link", { id }),
  addNodeMedia: (input: AddMediaInput) => invoke<NodeMedia>("add_node_media", { input }),
  updateNodeMedia: (id: string, label: string | null | undefined, src: string, srcType: string) =>
    invoke<NodeMedia>("update_node_media", { id, label: label ?? null, src, srcType }),
  updateNodeMediaShowOnCard: (id: string, showOnCard: boolean) =>
    invoke<null>("update_node_media_show_on_card", { id, showOnCard }),
  updateNodeMediaSortOrder: (id: string, sortOrder: number) =>
    invoke<null>("update_node_media_sort_order", { id, sortOrder }),
  deleteNodeMedia: (id: string) => invoke<null>("delete_node_media", { id }),
  readLocalFile: (path: string) => invoke<number[]>("read_local_file", { path }),
  readTextFileHead: (path: string, maxBytes: number) => invoke<string>("read_text_file_head", { path, maxBytes }),
  extractOfficeThumbnail: (path: string) => invoke<number[] | null>("extract_office_thumbnail", { path }),
  setNodePinned: (id: string, pinned: boolean) => invoke<null>("set_node_pinned", { id, pinned }),
  setNodeExpandPinned: (id: string, expandPinned: boolean) =>
    invoke<null>("set_node_expand_pinned", { id, expandPinned }),
  setNodeZOrder: (id: string, zOrder: number) => invoke<TesNode>("set_node_z_order", { id, zOrder }),
  setNodeSize: (id: string, width?: number | null, height?: number | null) =>
    invoke<TesNode>("set_node_size", { id, width: width ?? null, height: height ?? null }),
  setNodeRenderMarkdown: (id: string, renderMarkdown: boolean) =>
    invoke<null>("set_node_render_markdown", { id, renderMarkdown }),
  setNodeShowThumbnail: (id: string, showThumbnail: boolean) =>
    invoke<null>("set_node_show_thumbnail", { id, showThumbnail }),
  publishChange: () => invoke<null>("publish_change", {}),

  getAllEdges: () => invoke<TesEdge[]>("get_all_edges", {}),
  trace: (seedId: string, direction: string) => invoke<TraceResult>("trace", { seedId, direction }),
  createEdge: (input: CreateEdgeInput) => invoke<TesEdge>("create_edge", { input }),
  updateEdge: (input: UpdateEdgeInput) => invoke<TesEdge>("update_edge", { input }),
  updateEdgeWaypoints: (input: UpdateEdgeWaypointsInput) => invoke<TesEdge>("update_edge_waypoints", { input }),
  reconnectEdge: (
    id: string,
    sourceId: string,
    targetId: string,
    sourceHandle?: string | null,
    targetHandle?: string | null,
  ) =>
    invoke<TesEdge>("reconnect_edge", {
      id,
      sourceId,
      targetId,
      sourceHandle: sourceHandle ?? null,
      targetHandle: targetHandle ?? null,
    }),
  restoreEdge: (edge: TesEdge) => invoke<TesEdge>("restore_edge", { edge }),
  deleteEdge: (id: string) => invoke<null>("delete_edge", { id }),

  getGraphSettings: () => invoke<GraphSettings>("get_graph_settings", {}),
  setActivePreset: (id: string) => invoke<GraphSettings>("set_active_preset", { id }),
  createPreset: (input: CreatePresetInput) => invoke<GraphSettings>("create_preset", { input }),
  duplicatePreset: (input: DuplicatePresetInput) => invoke<GraphSettings>("duplicate_preset", { input }),
  renamePreset: (input: RenamePresetInput) => invoke<GraphSettings>("rename_preset", { input }),
  deletePreset: (id: string) => invoke<GraphSettings>("delete_preset", { id }),
  createNodeParamDef: (input: CreateNodeParamDefInput) => invoke<GraphSettings>("create_node_param_def", { input }),
  updateNodeParamDef: (input: UpdateNodeParamDefInput) => invoke<GraphSettings>("update_node_param_def", { input }),
  deleteNodeParamDef: (id: string) => invoke<GraphSettings>("delete_node_param_def", { id }),
  setDrivesColor: (id: string) => invoke<GraphSettings>("set_drives_color", { id }),
  createParamOption: (input: CreateParamOptionInput) => invoke<GraphSettings>("create_param_option", { input }),
  updateParamOption: (input: UpdateParamOptionInput) => invoke<GraphSettings>("update_param_option", { input }),
  deleteParamOption: (id: string) => invoke<GraphSettings>("delete_param_option", { id }),
  createEdgeParamDef: (input: CreateEdgeParamDefInput) => invoke<GraphSettings>("create_edge_param_def", { input }),
  updateEdgeParamDef: (input: UpdateEdgeParamDefInput) => invoke<GraphSettings>("update_edge_param_def", { input }),
  deleteEdgeParamDef: (id: string) => invoke<GraphSettings>("delete_edge_param_def", { id }),
  setEdgeDrive: (id: string, drive: string) => invoke<GraphSettings>("set_edge_drive", { id, drive }),
  createEdgeParamOption: (input: CreateParamOptionInput) =>
    invoke<GraphSettings>("create_edge_param_option", { input }),
  updateEdgeParamOption: (input: UpdateParamOptionInput) =>
    invoke<GraphSettings>("update_edge_param_option", { input }),
  deleteEdgeParamOption: (id: string) => invoke<GraphSettings>("delete_edge_param_option", { id }),

  getAllRegions: () => invoke<TesRegion[]>("get_all_regions", {}),
  /** With no mark, a reset that carries the mark of the graph as it is now. */
  getGraphChanges: (since?: string | null) => invoke<GraphChanges>("get_graph_changes", { since: since ?? null }),
  createRegion: (input: CreateRegionInput) => invoke<TesRegion>("create_region", { input }),
  updateRegion: (input: UpdateRegionInput) => invoke<TesRegion>("update_region", { input }),
  restoreRegion: (region: TesRegion) => invoke<TesRegion>("restore_region", { region }),
  deleteRegion: (id: string) => invoke<null>("delete_region", { id }),
  setRegionZOrder: (id: string, zOrder: number) => invoke<TesRegion>("set_region_z_order", { id, zOrder }),
  setRegionLocked: (id: string, locked: boolean) => invoke<TesRegion>("set_region_locked", { id, locked }),
  setRegionMinimized: (id: string, minimized: boolean) => invoke<TesRegion>("set_region_minimized", { id, minimized }),

  getAppSetting: (key: string) => invoke<string | null>("get_app_setting", { key }),
  setAppSetting: (key: string, value: string) => invoke<null>("set_app_setting", { key, value }),
  getDisplayName: () => invoke<string>("get_display_name", {}),
  setDisplayName: (name: string) => invoke<null>("set_display_name", { name }),
  getLanAddress: () => invoke<string>("get_lan_address", {}),
  startHostSession: (token: string, role: string) => invoke<HostSessionInfo>("start_host_session", { token, role }),
  stopHostSession: () => invoke<null>("stop_host_session", {}),
  startGuestBridge: (host: string, fingerprint: string) => invoke<string>("start_guest_bridge", { host, fingerprint }),
  stopGuestBridge: () => invoke<null>("stop_guest_bridge", {}),
  saveGraphToPath: (path: string) => invoke<string>("save_graph_to_path", { path }),
  writeTextFile: (path: string, content: string) => invoke<null>("write_text_file", { path, content }),
  writeBinaryFile: (path: string, bytes: Bytes) =>
    invoke<null>("write_binary_file", { path, bytes: Array.from(bytes) }),

  getTabs: () => invoke<TabInfo[]>("get_tabs", {}),
  createTab: (name: string, presetId: string) => invoke<TabInfo[]>("create_tab", { name, presetId }),
  switchTab: (id: string) => invoke<TabInfo[]>("switch_tab", { id }),
  closeTab: (id: string, deleteDb = false) => invoke<TabInfo[]>("close_tab", { id, deleteDb }),
  setTabDirty: (id: string, dirty: boolean) => invoke<TabInfo[]>("set_tab_dirty", { id, dirty }),
  recomputeActiveTabDirty: () => invoke<TabInfo[]>("recompute_active_tab_dirty", {}),
  renameTab: (id: string, name: string) => invoke<TabInfo[]>("rename_tab", { id, name }),
  setTabSavePath: (id: string, path?: string | null) =>
    invoke<TabInfo[]>("set_tab_save_path", { id, path: path ?? null }),
  getRecentProjects: () => invoke<RecentProjectInfo[]>("get_recent_projects", {}),
  recordRecentProject: (name: string, path: string) => invoke<null>("record_recent_project", { name, path }),
  removeRecentProject: (path: string) => invoke<null>("remove_recent_project", { path }),
  openPathAsTab: (path: string) => invoke<TabInfo[]>("open_path_as_tab", { path }),
};

export type NativeApi = typeof nativeApi;
