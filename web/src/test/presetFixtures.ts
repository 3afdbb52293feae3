// Small preset definitions and parameter values for interface tests.

import type { EdgeParamDef, EdgeParamValue, NodeParamDef, NodeParamOption, NodeParamValue } from "../api/types";

export function option(defId: string, slug: string, label: string, color: string | null = null): NodeParamOption {
  return { id: `${defId}:${slug}`, paramDefId: defId, valueSlug: slug, label, color, sortOrder: 0 };
}

function defBase(id: string, displayName: string, options: NodeParamOption[]) {
  return { id, presetId: "p", displayName, paramType: "select", defaultValue: null, sortOrder: 0, options };
}

export function nodeDef(
  id: string,
  displayName: string,
  options: NodeParamOption[] = [],
  over: Partial<NodeParamDef> = {},
): NodeParamDef {
  return { ...defBase(id, displayName, options), drivesColor: false, showOnCardDefault: true, ...over };
}

export function edgeDef(
  id: string,
  displayName: string,
  options: NodeParamOption[] = [],
  over: Partial<EdgeParamDef> = {},
): EdgeParamDef {
  const drives = { drivesArrow: false, drivesStyle: false, drivesColor: false, drivesWidth: false };
  return { ...defBase(id, displayName, options), ...drives, ...over };
}

export function nodeValue(nodeId: string, paramDefId: string, value: string | null, isEnabled = true): NodeParamValue {
  return { id: `${nodeId}:${paramDefId}`, nodeId, paramDefId, value, isEnabled, showOnCard: true };
}

export function edgeValue(edgeId: string, paramDefId: string, value: string | null, isEnabled = true): EdgeParamValue {
  return { id: `${edgeId}:${paramDefId}`, edgeId, paramDefId, value, isEnabled };
}
