// The graph operations that a workspace's store calls. A local workspace uses
// `nativeApi` for them; a guest workspace uses the session client, which offers
// the same operations with the same arguments and answers over HTTP.

import { nativeApi, type NativeApi } from "./nativeApi";

export const GRAPH_OPERATIONS = [
  "getAllNodes",
  "createNode",
  "updateNode",
  "restoreNode",
  "deleteNode",
  "updateNodePositions",
  "moveAndRaiseNodes",
  "deleteItems",
  "restoreItems",
  "addNodeLink",
  "deleteNodeLink",
  "addNodeMedia",
  "updateNodeMedia",
  "updateNodeMediaShowOnCard",
  "updateNodeMediaSortOrder",
  "deleteNodeMedia",
  "setNodePinned",
  "setNodeExpandPinned",
  "setNodeZOrder",
  "setNodeSize",
  "setNodeRenderMarkdown",
  "setNodeShowThumbnail",
  "getAllEdges",
  "createEdge",
  "updateEdge",
  "updateEdgeWaypoints",
  "reconnectEdge",
  "restoreEdge",
  "deleteEdge",
  "getAllRegions",
  "createRegion",
  "updateRegion",
  "restoreRegion",
  "deleteRegion",
  "setRegionZOrder",
  "setRegionLocked",
  "setRegionMinimized",
] as const satisfies readonly (keyof NativeApi)[];

export type GraphOperation = (typeof GRAPH_OPERATIONS)[number];

export type GraphApi = Pick<NativeApi, GraphOperation>;

/** The local workspace's graph API: the native commands themselves. */
export const localGraphApi: GraphApi = nativeApi;
