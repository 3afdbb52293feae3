// The figures of the "Graph Stats" section.

import type { NodeParamOption, TesNode } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";

/** Twice the edges over the nodes with one decimal; "—" without nodes. */
export function averageDegreeText(nodeCount: number, edgeCount: number): string {
  return nodeCount === 0 ? "—" : ((2 * edgeCount) / nodeCount).toFixed(1);
}

export interface MostConnected {
  label: string;
  degree: number;
}

/** The first node with the highest degree, or null without nodes. */
export function mostConnected(nodes: readonly TesNode[], degree: ReadonlyMap<string, number>): MostConnected | null {
  let best: TesNode | null = null;
  let bestDegree = -1;
  for (const node of nodes) {
    const d = degree.get(node.id) ?? 0;
    if (d > bestDegree) {
      best = node;
      bestDegree = d;
    }
  }
  return best ? { label: displayLabel(best), degree: bestDegree } : null;
}

export function mostConnectedText(top: MostConnected): string {
  return `${top.label} (${top.degree})`;
}

export interface OptionCount {
  option: NodeParamOption;
  count: number;
}

/** The definition's options that at least one item holds (as stored, enabled or not), in option order. */
export function optionCounts(
  options: readonly NodeParamOption[],
  defId: string,
  items: readonly { paramValues: readonly { paramDefId: string; value: string | null }[] }[],
): OptionCount[] {
  const counts = new Map<string, number>();
  for (const item of items) {
    const held = item.paramValues.find((v) => v.paramDefId === defId)?.value;
    if (held != null) counts.set(held, (counts.get(held) ?? 0) + 1);
  }
  return options.flatMap((option) => {
    const count = counts.get(option.valueSlug) ?? 0;
    return count > 0 ? [{ option, count }] : [];
  });
}
