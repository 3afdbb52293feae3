// The nodes joined to this one by an edge, each a button that opens it.

import { useState } from "react";
import type { TesNode } from "../../api/types";
import { ChevronDownIcon, ChevronRightIcon } from "../../icons/icons";

export function ConnectedNodes({ nodes, onOpen }: { nodes: readonly TesNode[]; onOpen: (node: TesNode) => void }) {
  const [expanded, setExpanded] = useState(true);
  if (nodes.length === 0) return null;
  return (
    <div className="connected-nodes">
      <button type="button" className="connected-nodes__toggle nav-allowed" onClick={() => setExpanded((v) => !v)}>
        {expanded ? <ChevronDownIcon size={11} /> : <ChevronRightIcon size={11} />}
        Connected to <span className="connected-nodes__count">{nodes.length}</span>
      </button>
      {expanded && (
        <div className="connected-nodes__list">
          {nodes.map((n) => (
            <button
              key={n.id}
              type="button"
              className="connected-node-item nav-allowed"
              title={n.title}
              onClick={() => onOpen(n)}
            >
              {n.title}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
