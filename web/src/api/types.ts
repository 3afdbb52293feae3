// JSON forms of the records that cross the command channel and the session API.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export interface NodeLink {
  id: string;
  nodeId: string;
  url: string;
  label: string | null;
}

export interface NodeMedia {
  id: string;
  nodeId: string;
  label: string;
  src: string;
  srcType: string;
  mediaType: string;
  sortOrder: number;
  showOnCard: boolean;
}

export interface NodeParamValue {
  id: string;
  nodeId: string;
  paramDefId: string;
  value: string | null;
  isEnabled: boolean;
  showOnCard: boolean;
}

export interface TesNode {
  id: string;
  title: string;
  description: string | null;
  eventDate: string | null;
  dateAdded: string;
  x: number;
  y: number;
  color: string | null;
  confidence: number | null;
  impactMagnitude: number | null;
  externalId: string | null;
  tags: string[];
  dataSource: JsonValue;
  links: NodeLink[];
  media: NodeMedia[];
  paramValues: NodeParamValue[];
  isPinned: boolean;
  isExpandPinned: boolean;
  zOrder: number;
  kind: string;
  width: number | null;
  height: number | null;
  renderMarkdown: boolean;
  showThumbnail: boolean;
}

export interface WaypointPoint {
  x: number;
  y: number;
}

export interface EdgeParamValue {
  id: string;
  edgeId: string;
  paramDefId: string;
  value: string | null;
  isEnabled: boolean;
}

export interface TesEdge {
  id: string;
  sourceId: string;
  targetId: string;
  sourceHandle: string | null;
  targetHandle: string | null;
  paramValues: EdgeParamValue[];
  waypoints: WaypointPoint[] | null;
  externalId: string | null;
  label: string | null;
  color: string | null;
}

export interface TesRegion {
  id: string;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
  color: string | null;
  zOrder: number;
  isLocked: boolean;
  isMinimized: boolean;
  createdAt: string;
}

/** The records changed since a mark; a reset asks for the lists to be read whole. */
export interface GraphChanges {
  mark: string;
  reset: boolean;
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  removedNodeIds: string[];
  removedEdgeIds: string[];
  removedRegionIds: string[];
}

export interface NodeParamOption {
  id: string;
  paramDefId: string;
  valueSlug: string;
  label: string;
  color: string | null;
  sortOrder: number;
}

export type EdgeParamOption = NodeParamOption;

export interface NodeParamDef {
  id: string;
  presetId: string;
  displayName: string;
  paramType: string;
  defaultValue: string | null;
  drivesColor: boolean;
  showOnCardDefault: boolean;
  sortOrder: number;
  options: NodeParamOption[];
}

export interface EdgeParamDef {
  id: string;
  presetId: string;
  displayName: string;
  paramType: string;
  defaultValue: string | null;
  drivesArrow: boolean;
  drivesStyle: boolean;
  drivesColor: boolean;
  drivesWidth: boolean;
  sortOrder: number;
  options: EdgeParamOption[];
}

export interface Preset {
  id: string;
  name: string;
  isBuiltin: boolean;
  createdAt: string;
}

export interface GraphSettings {
  activePresetId: string;
  presets: Preset[];
  paramDefs: NodeParamDef[];
  edgeParamDefs: EdgeParamDef[];
}

/** The settings block of a graph export, as a guest receives it from the host. */
export interface GraphExportSettings {
  presetName: string;
  paramDefs: NodeParamDef[];
  edgeParamDefs: EdgeParamDef[];
}

export interface GraphExport {
  version: number;
  exportedAt: string;
  settings: GraphExportSettings;
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  bookmarks: string | null;
  graphNotes: string | null;
}

export interface TracedNode {
  id: string;
  hop: number;
}

export interface TraceResult {
  seedId: string;
  direction: "downstream" | "upstream";
  nodes: TracedNode[];
  edgeIds: string[];
  reachedCount: number;
  maxHop: number;
}

export interface BuildInfo {
  version: string;
  buildDate: string;
}

export interface TabInfo {
  id: string;
  name: string;
  savePath: string | null;
  order: number;
  isActive: boolean;
  dirty: boolean;
}

export interface RecentProjectInfo {
  name: string;
  path: string;
  missing: boolean;
}

export interface HostSessionInfo {
  port: number;
  fingerprint: string;
}

// Command input records. Optional members may be left out; the native reader
// treats an absent key like null.

export interface NodeParamValueInput {
  paramDefId: string;
  value?: string | null;
  isEnabled: boolean;
  showOnCard: boolean;
}

export interface CreateNodeInput {
  title: string;
  description?: string | null;
  eventDate?: string | null;
  x: number;
  y: number;
  color?: string | null;
  confidence?: number | null;
  impactMagnitude?: number | null;
  paramValues?: NodeParamValueInput[];
  externalId?: string | null;
  tags?: string[];
  dataSource?: JsonValue;
  kind?: string;
}

export interface UpdateNodeInput {
  id: string;
  title: string;
  description?: string | null;
  eventDate?: string | null;
  x: number;
  y: number;
  color?: string | null;
  confidence?: number | null;
  impactMagnitude?: number | null;
  paramValues?: NodeParamValueInput[];
  tags?: string[];
}

export interface NodePosition {
  id: string;
  x: number;
  y: number;
}

/** The new stacking order of one node. */
export interface NodeZOrder {
  id: string;
  zOrder: number;
}

/** A drop of many nodes: the new positions and the new orders of the nodes raised. */
export interface NodeMoves {
  positions: NodePosition[];
  zOrders: NodeZOrder[];
}

/** The nodes and edges one deletion takes away. */
export interface ItemIds {
  nodeIds: string[];
  edgeIds: string[];
}

/** Whole records written back together (the undo of a deletion). */
export interface ItemRecords {
  nodes: TesNode[];
  edges: TesEdge[];
}

export interface AddLinkInput {
  nodeId: string;
  url: string;
  label?: string | null;
}

export interface AddMediaInput {
  nodeId: string;
  label: string;
  src: string;
  srcType: string;
  mediaType: string;
  showOnCard?: boolean;
}

export interface EdgeParamValueInput {
  paramDefId: string;
  value?: string | null;
  isEnabled: boolean;
}

export interface CreateEdgeInput {
  sourceId: string;
  targetId: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  paramValues?: EdgeParamValueInput[];
  externalId?: string | null;
  color?: string | null;
}

export interface UpdateEdgeInput {
  id: string;
  paramValues?: EdgeParamValueInput[];
  label?: string | null;
  color?: string | null;
}

export interface UpdateEdgeWaypointsInput {
  id: string;
  waypoints: WaypointPoint[] | null;
}

export interface CreateRegionInput {
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
  color?: string | null;
}

export interface UpdateRegionInput {
  id: string;
  title: string;
  width: number;
  height: number;
  x: number;
  y: number;
  color?: string | null;
}

export interface CreatePresetInput {
  name: string;
}

export interface RenamePresetInput {
  id: string;
  name: string;
}

export interface DuplicatePresetInput {
  id: string;
  newName: string;
}

export interface CreateNodeParamDefInput {
  presetId: string;
  displayName: string;
  paramType: string;
  defaultValue?: string | null;
  drivesColor: boolean;
  showOnCardDefault: boolean;
}

export interface CreateEdgeParamDefInput {
  presetId: string;
  displayName: string;
  paramType: string;
  defaultValue?: string | null;
  drivesArrow: boolean;
  drivesStyle: boolean;
  drivesColor: boolean;
  drivesWidth: boolean;
}

export interface UpdateNodeParamDefInput {
  id: string;
  displayName: string;
  paramType: string;
  defaultValue?: string | null;
  showOnCardDefault: boolean;
}

export interface UpdateEdgeParamDefInput {
  id: string;
  displayName: string;
  paramType: string;
  defaultValue?: string | null;
}

export interface CreateParamOptionInput {
  paramDefId: string;
  label: string;
  color?: string | null;
}

export interface UpdateParamOptionInput {
  id: string;
  label: string;
  color?: string | null;
}
