// The other participants of a shared session as this interface keeps them: each
// peer read from its last stamped message, the items they have selected, who came
// and went, and where their pointers fall on the minimap.

export interface Marquee {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Peer {
  id: string;
  name: string;
  color: string;
  x: number;
  y: number;
  sel: string[];
  marquee: Marquee | null;
  /** Local time of its last message, in milliseconds. */
  t: number;
}

export interface RemoteSelection {
  color: string;
  name: string;
}

export const PEER_NAME_MAX = 40;
export const FALLBACK_NAME = "Guest";
export const FALLBACK_COLOR = "#888";

const HEX_COLOR = /^#[0-9a-fA-F]{3,8}$/;

function finite(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

function readMarquee(v: unknown): Marquee | null {
  if (typeof v !== "object" || v === null) return null;
  const { x, y, w, h } = v as Record<string, unknown>;
  return finite(x) && finite(y) && finite(w) && finite(h) ? { x, y, w, h } : null;
}

function readName(v: unknown): string {
  const name = typeof v === "string" ? v.trim().slice(0, PEER_NAME_MAX).trim() : "";
  return name || FALLBACK_NAME;
}

/**
 * A peer from one received message, or null when the message names no peer.
 * A member of the wrong kind counts as absent, so nothing a peer sends can break
 * the drawing; a missing position keeps the last one known.
 */
export function readPeer(message: unknown, previous: Peer | undefined, now: number): Peer | null {
  if (typeof message !== "object" || message === null || Array.isArray(message)) return null;
  const m = message as Record<string, unknown>;
  if (typeof m.id !== "string") return null;
  return {
    id: m.id,
    name: readName(m.name),
    color: typeof m.color === "string" && HEX_COLOR.test(m.color) ? m.color : FALLBACK_COLOR,
    x: finite(m.x) ? m.x : (previous?.x ?? 0),
    y: finite(m.y) ? m.y : (previous?.y ?? 0),
    sel: Array.isArray(m.sel) ? m.sel.filter((s): s is string => typeof s === "string") : [],
    marquee: readMarquee(m.marquee),
    t: now,
  };
}

/** Peers silent for longer than this are dropped at the next heartbeat. */
export const PEER_TIMEOUT_MS = 10000;

/** The peers still heard from; the same map when nobody went quiet. */
export function expirePeers(peers: ReadonlyMap<string, Peer>, now: number): ReadonlyMap<string, Peer> {
  let kept: Map<string, Peer> | null = null;
  for (const [id, p] of peers) {
    if (now - p.t <= PEER_TIMEOUT_MS) continue;
    kept ??= new Map(peers);
    kept.delete(id);
  }
  return kept ?? peers;
}

/** One text per selected item of every peer; equal texts mean equal remote selections. */
export function selectionSignature(peers: Iterable<Peer>): string {
  const parts: string[] = [];
  for (const p of peers) for (const id of p.sel) parts.push(id + ":" + p.color + ":" + p.name);
  return parts.sort().join("|");
}

/** Each selected item with the colour and name of the first peer, in arrival order, that has it. */
export function buildRemoteSelections(peers: Iterable<Peer>): Map<string, RemoteSelection> {
  const out = new Map<string, RemoteSelection>();
  for (const p of peers) for (const id of p.sel) if (!out.has(id)) out.set(id, { color: p.color, name: p.name });
  return out;
}

/** The notices between two peer lists: who is new and who is gone, by the name last seen. */
export function peerNotices(before: readonly Peer[], after: readonly Peer[]): string[] {
  const was = new Map(before.map((p) => [p.id, p]));
  const now = new Set(after.map((p) => p.id));
  const joined = after.filter((p) => !was.has(p.id)).map((p) => p.name + " joined");
  const left = before.filter((p) => !now.has(p.id)).map((p) => p.name + " left");
  return [...joined, ...left];
}

/**
 * The peer colour at about 12 % opacity, for a marquee's fill. Short and
 * alpha forms are widened first so the suffix makes a valid colour.
 */
export function translucent(color: string): string {
  const hex = color.slice(1);
  if (hex.length === 6) return color + "1f";
  if (hex.length === 8) return "#" + hex.slice(0, 6) + "1f";
  if (hex.length === 3 || hex.length === 4) return "#" + [...hex.slice(0, 3)].map((c) => c + c).join("") + "1f";
  return "transparent";
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface MinimapDot {
  id: string;
  color: string;
  left: number;
  top: number;
}

/** Screen places of the peers' pointers over the minimap; a pointer outside its view box gets none. */
export function minimapDots(peers: readonly Peer[], viewBox: Box, screen: Box): MinimapDot[] {
  if (!(viewBox.width > 0 && viewBox.height > 0)) return [];
  const dots: MinimapDot[] = [];
  for (const p of peers) {
    const fx = (p.x - viewBox.x) / viewBox.width;
    const fy = (p.y - viewBox.y) / viewBox.height;
    if (!(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1)) continue;
    dots.push({ id: p.id, color: p.color, left: screen.x + fx * screen.width, top: screen.y + fy * screen.height });
  }
  return dots;
}

/** The presence socket's address on the session's local bridge, or "" without a bridge. */
export function presenceUrl(session: { localBase?: string | null; token?: string | null } | null): string {
  if (!session?.localBase) return "";
  return session.localBase.replace(/^http/, "ws") + "/ws?token=" + encodeURIComponent(session.token ?? "");
}
