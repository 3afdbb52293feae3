// The graph as text for other tools: a Mermaid flowchart and a Graphviz digraph.

import type { TesEdge, TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";

/**
 * Characters that Mermaid would read as markup, an escape, an entity, a string's end, a
 * directive or a style statement, written as its numeric entity codes (#35; for #), so a label
 * is drawn as typed.
 */
const MERMAID_CODED = /["#%&<>\\`:\n\r]/g;

function mermaidLabel(text: string): string {
  return text.replace(MERMAID_CODED, (c) => "#" + c.charCodeAt(0) + ";");
}

/** Nodes get generated ids (n0, n1, … in list order), so any stored id is safe. */
export function mermaidText(nodes: readonly TesNode[], edges: readonly TesEdge[]): string {
  const ids = new Map<string, string>();
  // An edge whose node is not in the list gets an id of its own after the nodes'.
  const idOf = (id: string) => {
    let short = ids.get(id);
    if (short === undefined) ids.set(id, (short = "n" + ids.size));
    return short;
  };
  nodes.forEach((n) => idOf(n.id));
  return [
    "flowchart LR",
    ...nodes.map((n) => `  ${idOf(n.id)}["${mermaidLabel(displayLabel(n))}"]`),
    ...edges.map((e) => `  ${idOf(e.sourceId)} --> ${idOf(e.targetId)}`),
  ].join("\n");
}

/**
 * A DOT string: backslashes doubled first, then double quotes escaped, so every string closes;
 * an ampersand written as &amp;, so an entity in the text is drawn as typed.
 */
function dotString(text: string): string {
  return '"' + text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/&/g, "&amp;") + '"';
}

export function dotText(nodes: readonly TesNode[], edges: readonly TesEdge[]): string {
  return [
    "digraph G {",
    "  rankdir=LR;",
    "  node [shape=box];",
    ...nodes.map((n) => `  ${dotString(n.id)} [label=${dotString(displayLabel(n))}];`),
    ...edges.map((e) => `  ${dotString(e.sourceId)} -> ${dotString(e.targetId)};`),
    "}",
  ].join("\n");
}
