// The host's change notices for a guest, and the liveness ping that ends a
// session whose host has gone.

export const PING_MS = 3000;
export const PING_FAILURES = 3;

/** Calls back with the data of every message of the host's event stream; returns the stop. */
export function openChangeStream(base: string, token: string, onMessage: (data: string) => void): () => void {
  const stream = new EventSource(base + "/api/events?token=" + encodeURIComponent(token));
  stream.onmessage = (event: MessageEvent<string>) => onMessage(event.data);
  return () => stream.close();
}

/**
 * Pings the host every 3000 ms; a 2xx answer clears the failure count, anything else raises it.
 * The third failure in a row stops the loop and calls `onGone` once. Returns the stop.
 */
export function startPing(base: string, token: string, onGone: () => void, send: typeof fetch = fetch): () => void {
  let failures = 0;
  let stopped = false;
  const stop = () => {
    stopped = true;
    clearInterval(timer);
  };
  const ping = async () => {
    const ok = await send(base + "/api/ping", { headers: { Authorization: "Bearer " + token } }).then(
      (res) => res.ok,
      () => false,
    );
    if (stopped) return;
    failures = ok ? 0 : failures + 1;
    if (failures < PING_FAILURES) return;
    stop();
    onGone();
  };
  const timer = setInterval(() => void ping(), PING_MS);
  return stop;
}
