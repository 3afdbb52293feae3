// The graph as text for other tools: a Mermaid flowchart and a Graphviz digraph.

import type { TesEdge, TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";

export function mermaidText(nodes: readonly TesNode[], edges: readonly TesEdge[]): string {
  return [
    "flowchart LR",
    ...nodes.map((n) => `  ${n.id}["${displayLabel(n).replace(/"/g, "'")}"]`),
    ...edges.map((e) => `  ${e.sourceId} --> ${e.targetId}`),
  ].join("\n");
}

/** A DOT string: backslashes doubled first, then double quotes escaped, so every string closes. */
function dotString(text: string): string {
  return '"' + text.replace(/\\/g, "\\\\").replace(/"/g, '\\"') + '"';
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
