// One participant's end of the presence socket: the connection and its
// reconnects, what is sent when, and the peers heard from. Plain code with no
// React in it; the provider subscribes to its changes.

import {
  buildRemoteSelections,
  expirePeers,
  readPeer,
  selectionSignature,
  type Marquee,
  type Peer,
  type RemoteSelection,
} from "./peers";

export const RECONNECT_MS = 1500;
export const HEARTBEAT_MS = 2000;
export const CURSOR_INTERVAL_MS = 45;

const OPEN = 1;

/** The part of a WebSocket the client uses. */
export interface PresenceSocket {
  readonly readyState: number;
  send(text: string): void;
  close(): void;
  onopen: (() => void) | null;
  onmessage: ((e: { data: unknown }) => void) | null;
  onclose: (() => void) | null;
  onerror: (() => void) | null;
}

export interface PresenceView {
  /** The other participants, in order of first arrival. */
  peers: readonly Peer[];
  /** Rebuilt only when some peer's selection, colour or name changed. */
  remoteSelections: ReadonlyMap<string, RemoteSelection>;
}

export interface PresenceOptions {
  url: string;
  name: string;
  selection: readonly string[];
  onChange: (view: PresenceView) => void;
  openSocket?: (url: string) => PresenceSocket;
}

export interface PresenceClient {
  setName(name: string): void;
  setSelection(ids: readonly string[]): void;
  sendCursor(x: number, y: number, marquee: Marquee | null): void;
  stop(): void;
}

export const NO_REMOTE_SELECTIONS: ReadonlyMap<string, RemoteSelection> = new Map();

function randomId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return "u" + Math.floor(Math.random() * 2 ** 48).toString(16);
}

const openWebSocket = (url: string) => new WebSocket(url) as unknown as PresenceSocket;

export function startPresence(options: PresenceOptions): PresenceClient {
  const openSocket = options.openSocket ?? openWebSocket;
  let ownId = randomId();
  let name = options.name;
  let selection = [...options.selection];
  let marquee: Marquee | null = null;
  let pos = { x: 0, y: 0 };
  let lastSend = -Infinity;
  let socket: PresenceSocket | null = null;
  let reconnect: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;
  let peers: ReadonlyMap<string, Peer> = new Map();
  let signature = "";
  let remoteSelections = NO_REMOTE_SELECTIONS;

  const publish = (next: ReadonlyMap<string, Peer>) => {
    if (next === peers) return;
    peers = next;
    const sig = selectionSignature(peers.values());
    if (sig !== signature) {
      signature = sig;
      remoteSelections = buildRemoteSelections(peers.values());
    }
    options.onChange({ peers: [...peers.values()], remoteSelections });
  };

  const send = () => {
    if (!socket || socket.readyState !== OPEN) return;
    socket.send(JSON.stringify({ name, x: pos.x, y: pos.y, sel: selection, marquee }));
    lastSend = Date.now();
  };

  const receive = (data: unknown) => {
    if (typeof data !== "string") return;
    let message: unknown;
    try {
      message = JSON.parse(data);
    } catch {
      return;
    }
    if (typeof message !== "object" || message === null) return;
    const m = message as Record<string, unknown>;
    if (m.type === "welcome") {
      if (typeof m.id === "string") ownId = m.id;
      return;
    }
    if (m.id === ownId) return;
    const peer = readPeer(m, peers.get(m.id as string), Date.now());
    if (!peer) return;
    publish(new Map(peers).set(peer.id, peer));
  };

  const connect = () => {
    reconnect = null;
    if (stopped) return;
    let s: PresenceSocket;
    try {
      s = openSocket(options.url);
    } catch {
      reconnect = setTimeout(connect, RECONNECT_MS);
      return;
    }
    socket = s;
    s.onopen = send;
    s.onmessage = (e) => receive(e.data);
    s.onerror = () => s.close();
    s.onclose = () => {
      if (socket === s) socket = null;
      if (!stopped && reconnect === null) reconnect = setTimeout(connect, RECONNECT_MS);
    };
  };

  const heartbeat = setInterval(() => {
    send();
    publish(expirePeers(peers, Date.now()));
  }, HEARTBEAT_MS);

  connect();

  return {
    setName: (next) => {
      name = next;
    },
    setSelection: (ids) => {
      if (ids.length === selection.length && ids.every((id, i) => id === selection[i])) return;
      selection = [...ids];
      send();
    },
    sendCursor: (x, y, next) => {
      const edge = (marquee === null) !== (next === null);
      pos = { x, y };
      marquee = next;
      if (edge || Date.now() - lastSend >= CURSOR_INTERVAL_MS) send();
    },
    stop: () => {
      if (stopped) return;
      stopped = true;
      clearInterval(heartbeat);
      if (reconnect !== null) clearTimeout(reconnect);
      const s = socket;
      socket = null;
      s?.close();
      publish(new Map());
    },
  };
}
