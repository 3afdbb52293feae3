// Which nodes the timeline shows, and in which order.

import type { TesNode } from "../api/types";

/** The dated nodes sorted by their date text (plain text order); equal dates keep the list order. */
export function timelineNodes(nodes: readonly TesNode[]): TesNode[] {
  const dated = nodes.filter((n): n is TesNode & { eventDate: string } => !!n.eventDate);
  return dated.sort((a, b) => (a.eventDate < b.eventDate ? -1 : a.eventDate > b.eventDate ? 1 : 0));
}
