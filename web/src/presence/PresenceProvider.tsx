// Presence for a workspace in a shared session: runs the client while enabled and
// shares the peers and the remote selections. Outside a session the contexts keep
// their defaults, so the canvas parts work unchanged.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Marquee, Peer, RemoteSelection } from "./peers";
import { NO_REMOTE_SELECTIONS, startPresence, type PresenceClient, type PresenceView } from "./presenceClient";

export interface PresenceActions {
  remoteSelections: ReadonlyMap<string, RemoteSelection>;
  /** Reports the local pointer and selection rectangle, in canvas coordinates. */
  sendCursor: (x: number, y: number, marquee: Marquee | null) => void;
}

const NO_PEERS: readonly Peer[] = [];
const NO_ACTIONS: PresenceActions = { remoteSelections: NO_REMOTE_SELECTIONS, sendCursor: () => {} };
const EMPTY_VIEW: PresenceView = { peers: NO_PEERS, remoteSelections: NO_REMOTE_SELECTIONS };

const PeersContext = createContext<readonly Peer[]>(NO_PEERS);
const PresenceActionsContext = createContext<PresenceActions>(NO_ACTIONS);

export function usePeers(): readonly Peer[] {
  return useContext(PeersContext);
}

export function usePresenceActions(): PresenceActions {
  return useContext(PresenceActionsContext);
}

export interface PresenceProviderProps {
  enabled: boolean;
  wsUrl: string;
  name: string;
  selection: readonly string[];
  children?: ReactNode;
}

export function PresenceProvider({ enabled, wsUrl, name, selection, children }: PresenceProviderProps) {
  const [view, setView] = useState(EMPTY_VIEW);
  const client = useRef<PresenceClient | null>(null);
  const latest = useRef({ name, selection });

  useEffect(() => {
    latest.current = { name, selection };
    client.current?.setName(name);
    client.current?.setSelection(selection);
  }, [name, selection]);

  useEffect(() => {
    if (!enabled || !wsUrl) return;
    let live = true;
    const c = startPresence({
      url: wsUrl,
      ...latest.current,
      onChange: (next) => {
        if (live) setView(next);
      },
    });
    client.current = c;
    return () => {
      c.stop();
      live = false;
      client.current = null;
      setView(EMPTY_VIEW);
    };
  }, [enabled, wsUrl]);

  const sendCursor = useCallback((x: number, y: number, m: Marquee | null) => client.current?.sendCursor(x, y, m), []);
  const { peers, remoteSelections } = view;
  const actions = useMemo(() => ({ remoteSelections, sendCursor }), [remoteSelections, sendCursor]);
  return (
    <PeersContext.Provider value={peers}>
      <PresenceActionsContext.Provider value={actions}>{children}</PresenceActionsContext.Provider>
    </PeersContext.Provider>
  );
}
