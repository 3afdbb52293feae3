// Which nodes the sidebar lists: search text, node and edge parameter filters
// and the tag filter. Values are compared as stored, enabled or not.

import type { EdgeParamDef, NodeParamDef, TesEdge, TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";

export interface FilterState {
  search: string;
  /** Definition id to the chosen option slug, or null. */
  nodeFilters: Readonly<Record<string, string | null>>;
  edgeFilters: Readonly<Record<string, string | null>>;
  tag: string | null;
}

export const NO_FILTERS: FilterState = { search: "", nodeFilters: {}, edgeFilters: {}, tag: null };

type Def = Pick<NodeParamDef, "id" | "paramType">;

/** The definitions offered as filters: "select" and "select_color", in preset order. */
export function filterableDefs<D extends Def>(defs: readonly D[]): D[] {
  return defs.filter((d) => d.paramType === "select" || d.paramType === "select_color");
}

/** Every tag of every node, each once, in code-unit order. */
export function tagList(nodes: readonly Pick<TesNode, "tags">[]): string[] {
  const tags = new Set<string>();
  for (const node of nodes) for (const tag of node.tags) tags.add(tag);
  return [...tags].sort();
}

/** The chosen slugs of the given filterable definitions, as [definition id, slug] pairs. */
export function chosenFilters(filters: FilterState["nodeFilters"], defs: readonly Def[]): [string, string][] {
  const chosen: [string, string][] = [];
  for (const def of filterableDefs(defs)) {
    const slug = filters[def.id];
    if (slug != null) chosen.push([def.id, slug]);
  }
  return chosen;
}

/** A node, edge or tag filter is set (the search text alone does not count). */
export function hasChosenFilter(state: FilterState, nodeDefs: readonly Def[], edgeDefs: readonly Def[]): boolean {
  return (
    state.tag !== null ||
    chosenFilters(state.nodeFilters, nodeDefs).length > 0 ||
    chosenFilters(state.edgeFilters, edgeDefs).length > 0
  );
}

export function isFilterActive(state: FilterState, nodeDefs: readonly Def[], edgeDefs: readonly Def[]): boolean {
  return state.search !== "" || hasChosenFilter(state, nodeDefs, edgeDefs);
}

function valueOf(values: readonly { paramDefId: string; value: string | null }[], defId: string): string | null {
  for (const v of values) if (v.paramDefId === defId) return v.value;
  return null;
}

/** The listed nodes, in store order. */
export function filterNodes(
  nodes: readonly TesNode[],
  byNode: ReadonlyMap<string, readonly TesEdge[]>,
  state: FilterState,
  nodeDefs: readonly NodeParamDef[],
  edgeDefs: readonly EdgeParamDef[],
): TesNode[] {
  const nodeChoices = chosenFilters(state.nodeFilters, nodeDefs);
  const edgeChoices = chosenFilters(state.edgeFilters, edgeDefs);
  const query = state.search.toLowerCase();
  if (query === "" && nodeChoices.length === 0 && edgeChoices.length === 0 && state.tag === null) return [...nodes];

  // Option labels of the active preset's edge definitions, for the search.
  const edgeLabels = new Map<string, Map<string, string>>();
  if (query !== "") {
    for (const def of edgeDefs) {
      edgeLabels.set(def.id, new Map(def.options.map((o) => [o.valueSlug, o.label.toLowerCase()])));
    }
  }
  const edgeMatches = new Map<TesEdge, boolean>();
  const edgeMatchesSearch = (edge: TesEdge): boolean => {
    let hit = edgeMatches.get(edge);
    if (hit === undefined) {
      hit = edge.paramValues.some((v) => {
        if (v.value == null || v.value === "") return false;
        const label = edgeLabels.get(v.paramDefId)?.get(v.value);
        return label !== undefined && label.includes(query);
      });
      edgeMatches.set(edge, hit);
    }
    return hit;
  };

  const NONE: readonly TesEdge[] = [];
  return nodes.filter((node) => {
    if (state.tag !== null && !node.tags.includes(state.tag)) return false;
    for (const [defId, slug] of nodeChoices) if (valueOf(node.paramValues, defId) !== slug) return false;
    const edges = byNode.get(node.id) ?? NONE;
    for (const [defId, slug] of edgeChoices) {
      if (!edges.some((e) => e.paramValues.some((v) => v.paramDefId === defId && v.value === slug))) return false;
    }
    if (query === "") return true;
    if (displayLabel(node).toLowerCase().includes(query)) return true;
    if (node.description != null && node.description.toLowerCase().includes(query)) return true;
    return edges.some(edgeMatchesSearch);
  });
}
