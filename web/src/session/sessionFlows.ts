// Starting, joining and leaving a session on the native side, and the session
// each one leaves behind.

import { nativeApi } from "../api/nativeApi";
import { splitJoinAddress, type Session } from "./endpoints";
import { forgetGivenPaths } from "../shell/givenPaths";

/** The host reaches its own session server through a bridge like any guest. */
export const OWN_SERVER = "127.0.0.1:57400";
export const CONNECT_FAILED = "Couldn't connect securely: ";
export const CONNECT_FAILED_MS = 4000;
export const HOST_GONE = "The host ended the session.";
export const HOST_GONE_MS = 5000;

export type Access = Session["access"];

export interface HostedSession {
  name: string;
  token: string;
  role: Access;
  fingerprint: string;
}

export interface JoinRequest {
  address: string;
  token: string;
  name: string;
}

export interface FlowDeps {
  setSession: (session: Session | null) => void;
  notify: (msg: string, ms: number) => void;
  fetch?: typeof fetch;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** After the host dialog: the own bridge (its failure leaves no `localBase`), then the session. */
export async function startHosting(hosted: HostedSession, setSession: FlowDeps["setSession"]): Promise<void> {
  const localBase = await nativeApi.startGuestBridge(OWN_SERVER, hosted.fingerprint).catch(() => undefined);
  forgetGivenPaths();
  const { name, token, role, fingerprint } = hosted;
  setSession({ role: "host", name, token, access: role, fingerprint, localBase: localBase ?? undefined });
}

/** Editor access only when the host says exactly "editor"; every failure reads as view only. */
export async function sessionAccess(base: string, token: string, send: typeof fetch = fetch): Promise<Access> {
  try {
    const res = await send(base.replace(/\/+$/, "") + "/api/session?token=" + encodeURIComponent(token));
    if (!res.ok) return "read-only";
    const body: unknown = await res.json();
    return typeof body === "object" && body !== null && (body as { role?: unknown }).role === "editor"
      ? "editor"
      : "read-only";
  } catch {
    return "read-only";
  }
}

/** After the join dialog: the bridge to the typed address, the granted access, then the session. */
export async function joinSession(join: JoinRequest, deps: FlowDeps): Promise<void> {
  const { host, fingerprint } = splitJoinAddress(join.address);
  let localBase: string;
  try {
    localBase = await nativeApi.startGuestBridge(host, fingerprint);
  } catch (err) {
    deps.notify(CONNECT_FAILED + errorText(err), CONNECT_FAILED_MS);
    return;
  }
  const access = await sessionAccess(localBase, join.token, deps.fetch);
  forgetGivenPaths();
  deps.setSession({ role: "guest", name: join.name, address: host, token: join.token, fingerprint, localBase, access });
}

/** Stops what this side runs for the session (failures ignored) and ends it. */
export async function stopSession(session: Session | null, setSession: FlowDeps["setSession"]): Promise<void> {
  if (session?.role === "host") await nativeApi.stopHostSession().catch(() => {});
  await nativeApi.stopGuestBridge().catch(() => {});
  forgetGivenPaths();
  setSession(null);
}
