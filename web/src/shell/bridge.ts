// The page's end of the channel to the native shell: command calls with one
// JSON argument object, and native events delivered to listeners of the page.

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

/**
 * Set by the native shell in its own top-level page only: posts one call, resolves with its envelope. The
 * arguments go as an object, or as their JSON text made beforehand.
 */
type Post = (message: { cmd: string; args?: object; argsJson?: string }) => Promise<unknown>;

declare global {
  interface Window {
    __tessarinPost?: Post;
    __tessarinEmit?: (name: string, payloadJson: string) => void;
  }
}

export const BRIDGE_MISSING = "The desktop bridge is not available";

function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

/**
 * Calls a native command (or a "shell:<op>" operation) with its argument object.
 * Resolves with the command's answer or rejects with its bare error text.
 */
export function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  return call<T>(cmd, { cmd, args });
}

/** `invoke` with the argument object given as its JSON text. */
export function invokeJson<T = unknown>(cmd: string, argsJson: string): Promise<T> {
  return call<T>(cmd, { cmd, argsJson });
}

/**
 * The commands the native side reads and runs off its window's thread. A call made while one of them is
 * under way is posted once it has answered, so the native side still runs the calls in the order they were made.
 */
const OFF_WINDOW = new Set([
  "delete_items",
  "restore_items",
  "stage_restore_items",
  "move_and_raise_nodes",
  "update_node_positions",
]);
let gate: Promise<void> | null = null;

function posted(post: Post, message: Parameters<Post>[0]): Promise<unknown> {
  const waiting = gate;
  const reply = waiting ? waiting.then(() => post(message)) : post(message);
  if (OFF_WINDOW.has(message.cmd)) {
    const done: Promise<void> = reply.then(
      () => undefined,
      () => undefined,
    );
    const next: Promise<void> = done.then(() => {
      if (gate === next) gate = null;
    });
    gate = next;
  }
  return reply;
}

async function call<T>(cmd: string, message: Parameters<Post>[0]): Promise<T> {
  const post = window.__tessarinPost;
  if (!post) throw BRIDGE_MISSING;
  let reply: Reply;
  try {
    reply = (await posted(post, message)) as Reply;
  } catch (err) {
    throw errorText(err);
  }
  if (reply === null || typeof reply !== "object" || typeof reply.ok !== "boolean") {
    throw `Malformed answer from the desktop bridge for ${cmd}`;
  }
  if (reply.ok) return reply.value as T;
  throw errorText(reply.error);
}

export type EventCallback<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

// name → live registrations; each registration is its own object so that the
// same callback may be registered twice and removed once.
const listeners = new Map<string, Set<{ cb: EventCallback<never> }>>();

/** Subscribes to a native event; resolves to the function that stops it. */
export async function listen<T = unknown>(name: string, cb: EventCallback<T>): Promise<Unlisten> {
  const entry = { cb: cb as EventCallback<never> };
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  set.add(entry);
  return () => {
    const current = listeners.get(name);
    if (!current) return;
    current.delete(entry);
    if (current.size === 0) listeners.delete(name);
  };
}

/** Delivers one native event to the page's listeners; called by the native side. */
export function emit(name: string, payloadJson: string): void {
  const set = listeners.get(name);
  if (!set || set.size === 0) return;
  let payload: unknown;
  try {
    payload = JSON.parse(payloadJson);
  } catch {
    console.error(`Dropped native event ${name}: its payload is not JSON`);
    return;
  }
  // A snapshot, so that a listener that unlistens during delivery changes nothing here.
  for (const entry of [...set]) {
    try {
      entry.cb(payload as never);
    } catch (err) {
      // One failing listener does not keep the event from the others.
      console.error(`Listener of ${name} failed:`, err);
    }
  }
}

window.__tessarinEmit = emit;
