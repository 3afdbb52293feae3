// The current shared session, or none, with what it offers the page: the guest's
// endpoints and graph API, hosting, joining and leaving, and the session's own
// toast, which outlives the workspace that showed it.

import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from "react";
import type { GraphApi } from "../api/graphApi";
import { ToastView, useToast } from "../modal/useToast";
import { openChangeStream } from "./changeStream";
import { guestEndpointsOf, type EndpointAddresses, type Session } from "./endpoints";
import { createGuestApi } from "./guestApi";
import { joinSession, startHosting, stopSession, type HostedSession, type JoinRequest } from "./sessionFlows";

export type { Session } from "./endpoints";

/** What a guest workspace works through: the host's graph and its change stream. */
export interface GuestEndpoints extends EndpointAddresses {
  graphApi: GraphApi;
  /** Calls back with the data of every message of the host's event stream; returns the stop. */
  subscribeChanges: (onChange: (data: string) => void) => () => void;
}

export interface SessionValue {
  session: Session | null;
  setSession: (session: Session | null) => void;
  guest: GuestEndpoints | null;
  leaveSession: () => Promise<void>;
  startHosting: (hosted: HostedSession) => Promise<void>;
  joinSession: (join: JoinRequest) => Promise<void>;
  /** The session's toast (an error look), shown for `ms`. */
  notify: (msg: string, ms: number) => void;
}

export type GuestConnector = (addresses: EndpointAddresses) => GuestEndpoints;

/** The real host behind a guest's bridge. */
export const connectGuest: GuestConnector = (addresses) => ({
  ...addresses,
  graphApi: createGuestApi(addresses.base, addresses.token),
  subscribeChanges: (onChange) => openChangeStream(addresses.base, addresses.token, onChange),
});

const SessionContext = createContext<SessionValue | null>(null);

export interface SessionProviderProps {
  children?: ReactNode;
  /** A session to start with (tests). */
  initial?: Session | null;
  connect?: GuestConnector;
}

export function SessionProvider({ children, initial = null, connect = connectGuest }: SessionProviderProps) {
  const [session, setSessionState] = useState<Session | null>(initial);
  const current = useRef(session);
  const setSession = useCallback((next: Session | null) => {
    current.current = next;
    setSessionState(next);
  }, []);
  const { toast, showToast } = useToast();
  const notify = useCallback((msg: string, ms: number) => showToast(msg, false, ms), [showToast]);

  const addresses = guestEndpointsOf(session);
  const base = addresses?.base ?? null;
  const token = addresses?.token ?? null;
  const ws = addresses?.ws ?? null;
  // One guest API per bridge and token: its shared graph read and media knowledge live with it.
  const guest = useMemo(
    () => (base !== null && token !== null && ws !== null ? connect({ base, token, ws }) : null),
    [base, token, ws, connect],
  );

  const value = useMemo<SessionValue>(
    () => ({
      session,
      setSession,
      guest,
      leaveSession: () => stopSession(current.current, setSession),
      startHosting: (hosted) => startHosting(hosted, setSession),
      joinSession: (join) => joinSession(join, { setSession, notify }),
      notify,
    }),
    [session, setSession, guest, notify],
  );
  return (
    <SessionContext.Provider value={value}>
      {children}
      <ToastView toast={toast} />
    </SessionContext.Provider>
  );
}

export function useSession(): SessionValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error("useSession must be used inside SessionProvider");
  return value;
}
