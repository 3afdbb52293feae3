// What a session's fields give: the guest's endpoints on its bridge and the parts
// of a typed join address.

export interface Session {
  role: "host" | "guest";
  name: string;
  token: string;
  access: "read-only" | "editor";
  fingerprint: string;
  /** The local bridge, "http://127.0.0.1:PORT"; absent for a host whose bridge failed. */
  localBase?: string;
  /** Guest only: the host address as typed, without the fingerprint. */
  address?: string;
}

export interface EndpointAddresses {
  base: string;
  ws: string;
  token: string;
}

const trimSlashes = (url: string) => url.replace(/\/+$/, "");
const wsOf = (base: string, token: string) => base.replace(/^http/, "ws") + "/ws?token=" + encodeURIComponent(token);

/** A guest's endpoints: only with a bridge base and a token. */
export function guestEndpointsOf(session: Session | null): EndpointAddresses | null {
  if (!session || session.role !== "guest" || !session.localBase || !session.token) return null;
  const base = trimSlashes(session.localBase.trim());
  return { base, ws: wsOf(base, session.token), token: session.token };
}

/** "host:port#fingerprint": split at the first "#", both parts trimmed. */
export function splitJoinAddress(address: string): { host: string; fingerprint: string } {
  const at = address.indexOf("#");
  if (at < 0) return { host: address.trim(), fingerprint: "" };
  return { host: address.slice(0, at).trim(), fingerprint: address.slice(at + 1).trim() };
}
