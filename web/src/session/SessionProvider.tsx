// The current shared session, or none. The session client that starts and ends
// sessions builds on this provider; until then it holds what it is given.

import { createContext, useContext, type ReactNode } from "react";
import type { GraphApi } from "../api/graphApi";

export interface Session {
  role: "host" | "guest";
  name: string;
  token: string;
  access: "read-only" | "editor";
  fingerprint: string;
  localBase: string;
  address: string;
}

/** What a guest workspace works through: the host's graph and its change stream. */
export interface GuestEndpoints {
  base: string;
  token: string;
  graphApi: GraphApi;
  /** Calls back on every message of the host's event stream; returns the stop. */
  subscribeChanges: (onChange: () => void) => () => void;
}

export interface SessionValue {
  session: Session | null;
  guest: GuestEndpoints | null;
}

const NONE: SessionValue = { session: null, guest: null };
const SessionContext = createContext<SessionValue>(NONE);

export function SessionProvider({ value = NONE, children }: { value?: SessionValue; children?: ReactNode }) {
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionValue {
  return useContext(SessionContext);
}
