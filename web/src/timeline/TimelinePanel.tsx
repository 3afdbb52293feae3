// The strip under the canvas that lays the dated nodes out in date order; a
// press on one opens it.

import type { TesNode } from "../api/types";
import { useSettings } from "../settings/SettingsProvider";
import { timelineNodes } from "./timeline";

export interface TimelinePanelProps {
  nodes: readonly TesNode[];
  onNavigateToNode: (node: TesNode) => void;
}

export function TimelinePanel({ nodes, onNavigateToNode }: TimelinePanelProps) {
  const { getNodeColor } = useSettings();
  const dated = timelineNodes(nodes);
  if (dated.length === 0)
    return <div className="timeline-panel timeline-panel--empty">No nodes with event dates to show</div>;
  return (
    <div className="timeline-panel">
      <div className="timeline-track">
        <div className="timeline-line" />
        {dated.map((node) => (
          <button
            key={node.id}
            type="button"
            className="timeline-node"
            title={`${node.eventDate} — ${node.title}`}
            onClick={() => onNavigateToNode(node)}
          >
            <span className="timeline-node__dot" style={{ background: getNodeColor(node) }} />
            <span className="timeline-node__date">{node.eventDate}</span>
            <span className="timeline-node__title">{node.title}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
