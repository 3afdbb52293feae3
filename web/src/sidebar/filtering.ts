// Which nodes the sidebar lists: search text, node and edge parameter filters
// and the tag filter. Values are compared as stored, enabled or not.

import type { EdgeParamDef, NodeParamDef, TesEdge, TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";
import type { EdgeIndex } from "./edgeIndex";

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

// The lower-case label and description of each node record, kept while the
// record lives: records are replaced, never changed, so a keystroke over an
// unchanged graph reads them back instead of deriving them again.
const searchTexts = new WeakMap<TesNode, { label: string; description: string }>();

function searchTextsOf(node: TesNode): { label: string; description: string } {
  let texts = searchTexts.get(node);
  if (!texts) {
    texts = { label: displayLabel(node).toLowerCase(), description: (node.description ?? "").toLowerCase() };
    searchTexts.set(node, texts);
  }
  return texts;
}

/** Nodes whose search texts are made in one step of `prepareSearchTexts`. */
const PREPARE_STEP = 2000;

/**
 * Makes the search texts of the nodes that have none yet, a step at a time in
 * later tasks; the returned function stops what is left.
 */
export function prepareSearchTexts(nodes: readonly TesNode[]): () => void {
  let at = 0;
  let timer = 0;
  const step = () => {
    const end = Math.min(nodes.length, at + PREPARE_STEP);
    for (; at < end; at++) searchTextsOf(nodes[at]);
    if (at < nodes.length) timer = window.setTimeout(step, 0);
  };
  timer = window.setTimeout(step, 0);
  return () => clearTimeout(timer);
}

function valueOf(values: readonly { paramDefId: string; value: string | null }[], defId: string): string | null {
  for (const v of values) if (v.paramDefId === defId) return v.value;
  return null;
}

/** The listed nodes, in store order: the list itself when nothing filters it. */
export function filterNodes(
  nodes: readonly TesNode[],
  index: Pick<EdgeIndex, "edges" | "byNode">,
  state: FilterState,
  nodeDefs: readonly NodeParamDef[],
  edgeDefs: readonly EdgeParamDef[],
): readonly TesNode[] {
  const nodeChoices = chosenFilters(state.nodeFilters, nodeDefs);
  const edgeChoices = chosenFilters(state.edgeFilters, edgeDefs);
  const query = state.search.toLowerCase();
  if (query === "" && nodeChoices.length === 0 && edgeChoices.length === 0 && state.tag === null) return nodes;

  // The ends of every edge that holds an option of the active preset's edge
  // definitions whose label contains the search text: one pass over the edges.
  // Only the options whose label holds the text count, so without one no edge is read.
  const searchEnds = new Set<string>();
  if (query !== "") {
    const hits = new Map<string, Set<string>>();
    for (const def of edgeDefs) {
      const slugs = def.options.filter((o) => o.label.toLowerCase().includes(query)).map((o) => o.valueSlug);
      if (slugs.length > 0) hits.set(def.id, new Set(slugs));
    }
    if (hits.size > 0) {
      for (const edge of index.edges) {
        const hit = edge.paramValues.some(
          (v) => v.value != null && v.value !== "" && hits.get(v.paramDefId)?.has(v.value) === true,
        );
        if (hit) {
          searchEnds.add(edge.sourceId);
          searchEnds.add(edge.targetId);
        }
      }
    }
  }

  const NONE: readonly TesEdge[] = [];
  return nodes.filter((node) => {
    if (state.tag !== null && !node.tags.includes(state.tag)) return false;
    for (const [defId, slug] of nodeChoices) if (valueOf(node.paramValues, defId) !== slug) return false;
    for (const [defId, slug] of edgeChoices) {
      const edges = index.byNode.get(node.id) ?? NONE;
      if (!edges.some((e) => e.paramValues.some((v) => v.paramDefId === defId && v.value === slug))) return false;
    }
    if (query === "") return true;
    const texts = searchTextsOf(node);
    if (texts.label.includes(query) || texts.description.includes(query)) return true;
    return searchEnds.has(node.id);
  });
}
