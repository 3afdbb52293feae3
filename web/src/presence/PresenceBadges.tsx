// The session banner's chips: this participant first, then one button per peer
// that jumps to that peer's pointer.

import type { Peer } from "./peers";
import { usePeers } from "./PresenceProvider";

export interface PresenceBadgesProps {
  meLabel?: string;
  onJumpTo?: (peer: Peer) => void;
}

export function PresenceBadges({ meLabel = "You", onJumpTo }: PresenceBadgesProps) {
  const peers = usePeers();
  return (
    <div className="presence-badges">
      <span className="presence-chip presence-chip--me">
        <span className="presence-chip__dot" />
        {meLabel}
      </span>
      {peers.map((p) => (
        <button
          key={p.id}
          type="button"
          className="presence-chip presence-chip--peer"
          style={{ borderColor: p.color }}
          title={"Jump to " + p.name}
          onClick={() => onJumpTo?.(p)}
        >
          <span className="presence-chip__dot" style={{ background: p.color }} />
          {p.name}
        </button>
      ))}
    </div>
  );
}
