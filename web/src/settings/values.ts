// What the canvas draws from parameter values: node colour and badge, edge
// colour, line style, width, arrow and label.

import type { EdgeParamDef, NodeParamDef, NodeParamOption, TesEdge, TesNode } from "../api/types";

export const DEFAULT_NODE_COLOR = "#545454";
export const DEFAULT_EDGE_COLOR = "#ffffff";
export const DEFAULT_EDGE_WIDTH = 5;
export const DEFAULT_EDGE_STYLE = "default";

export interface NodeBadge {
  label: string;
  color: string;
}

type NodeLike = Pick<TesNode, "color" | "paramValues">;
type EdgeLike = Pick<TesEdge, "color" | "paramValues">;

export interface ValueFunctions {
  getNodeColor: (node: NodeLike) => string;
  getNodeBadge: (node: NodeLike) => NodeBadge | null;
  getParamOption: (defId: string, slug: string | null | undefined) => NodeParamOption | null;
  getEdgeColor: (edge: EdgeLike | null | undefined) => string;
  getEdgeStyle: (edge: EdgeLike | null | undefined) => string;
  getEdgeWidth: (edge: EdgeLike | null | undefined) => number;
  getEdgeArrow: (edge: EdgeLike | null | undefined) => boolean;
  getEdgeLabel: (edge: EdgeLike | null | undefined) => string | null;
}

function nonEmpty(text: string | null | undefined): text is string {
  return text != null && text !== "";
}

/** The node's value for a definition, enabled or not. */
function nodeValue(node: NodeLike, defId: string): string | null {
  return node.paramValues.find((v) => v.paramDefId === defId)?.value ?? null;
}

/** The edge's enabled value for a definition. */
function enabledEdgeValue(edge: EdgeLike, defId: string): string | null {
  return edge.paramValues.find((v) => v.paramDefId === defId && v.isEnabled)?.value ?? null;
}

export function makeValueFunctions(paramDefs: NodeParamDef[], edgeParamDefs: EdgeParamDef[]): ValueFunctions {
  const colorDriver = paramDefs.find((d) => d.drivesColor) ?? null;
  const styleDriver = edgeParamDefs.find((d) => d.drivesStyle) ?? null;
  const widthDriver = edgeParamDefs.find((d) => d.drivesWidth) ?? null;
  const arrowDriver = edgeParamDefs.find((d) => d.drivesArrow) ?? null;
  const edgeColorDriver = edgeParamDefs.find((d) => d.drivesColor) ?? null;

  const colorOption = (node: NodeLike): NodeParamOption | null => {
    if (!colorDriver) return null;
    const value = nodeValue(node, colorDriver.id);
    if (!nonEmpty(value)) return null;
    return colorDriver.options.find((o) => o.valueSlug === value) ?? null;
  };

  return {
    getNodeColor(node) {
      if (nonEmpty(node.color)) return node.color;
      return colorOption(node)?.color || DEFAULT_NODE_COLOR;
    },
    getNodeBadge(node) {
      const option = colorOption(node);
      if (!option) return null;
      return { label: option.label, color: option.color || DEFAULT_NODE_COLOR };
    },
    getParamOption(defId, slug) {
      if (!nonEmpty(slug)) return null;
      const def = paramDefs.find((d) => d.id === defId);
      return def?.options.find((o) => o.valueSlug === slug) ?? null;
    },
    getEdgeColor(edge) {
      return edge && nonEmpty(edge.color) ? edge.color : DEFAULT_EDGE_COLOR;
    },
    getEdgeStyle(edge) {
      if (!edge || !styleDriver) return DEFAULT_EDGE_STYLE;
      const value = enabledEdgeValue(edge, styleDriver.id);
      return nonEmpty(value) ? value : DEFAULT_EDGE_STYLE;
    },
    getEdgeWidth(edge) {
      if (!edge || !widthDriver) return DEFAULT_EDGE_WIDTH;
      const value = enabledEdgeValue(edge, widthDriver.id);
      if (!nonEmpty(value)) return DEFAULT_EDGE_WIDTH;
      // A value that is no number stays NaN: the stroke draws it at the widest band.
      return Number(value);
    },
    getEdgeArrow(edge) {
      if (!edge || !arrowDriver) return true;
      const value = enabledEdgeValue(edge, arrowDriver.id);
      return nonEmpty(value) ? value === "true" : true;
    },
    getEdgeLabel(edge) {
      if (!edge || !edgeColorDriver) return null;
      const value = enabledEdgeValue(edge, edgeColorDriver.id);
      if (!nonEmpty(value)) return null;
      return edgeColorDriver.options.find((o) => o.valueSlug === value)?.label ?? null;
    },
  };
}
