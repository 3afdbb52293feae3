// Scene inputs for tests of the drawn layer: plain value functions and no marks on any card or edge.

import type { SceneInputs } from "../canvas/buildScene";

export const plainValues: SceneInputs["values"] = {
  getNodeColor: () => "#545454",
  getNodeBadge: () => null,
  getEdgeColor: () => "#ffffff",
  getEdgeWidth: () => 5,
  getEdgeStyle: () => "default",
  getEdgeArrow: () => true,
  getEdgeLabel: () => null,
};

const none: ReadonlySet<string> = new Set();

/** No card or edge selected, captured, highlighted, traced, hovered, flashing or selected by a peer. */
export const noMarks = {
  capturedIds: none,
  capturedEdgeIds: none,
  selectedNodeIds: none,
  selectedEdgeIds: none,
  highlightedNodeIds: none,
  traceNodeIds: none,
  traceEdgeIds: none,
  traceSeedId: null,
  endpointIds: none,
  flashingNodeId: null,
  remoteColors: new Map<string, string>(),
} satisfies Partial<SceneInputs>;
