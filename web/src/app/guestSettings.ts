// The host's graph settings for a guest workspace, read for each bridge and token and again
// when the host's change stream says they may have changed.

import { useEffect, useState } from "react";
import type { GraphExportSettings } from "../api/types";

export function guestLoadError(status: number): string {
  if (status === 401)
    return "Join token rejected — double-check the code from the host (it’s case-sensitive, and a fresh one is generated if they re-open the Host dialog).";
  if (status === 403) return "The host blocked the connection.";
  return `Couldn’t load the session (HTTP ${status}).`;
}

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

interface Fetched {
  key: string;
  seed: GraphExportSettings | null;
  error: string | null;
}

/** Whether a change notice of the host's stream may bring other settings: an import, or the settings themselves. */
export function bringsSettings(data: unknown): boolean {
  try {
    const { kind, action } = JSON.parse(String(data)) as { kind?: string; action?: string };
    return kind === "settings" || (kind === "graph" && action === "reloaded");
  } catch {
    return false;
  }
}

export function useGuestSettings(
  base: string | null,
  token: string | null,
  subscribeChanges: ((onChange: (data: string) => void) => () => void) | null,
) {
  const key = base === null || token === null ? null : `${base}\n${token}`;
  const [fetched, setFetched] = useState<Fetched | null>(null);

  useEffect(() => {
    if (base === null || token === null) return;
    const current = `${base}\n${token}`;
    let live = true;
    const load = async () => {
      const res = await fetch(base + "/api/graph", { headers: { Authorization: "Bearer " + token } });
      if (!res.ok) throw new Error(guestLoadError(res.status));
      const graph = (await res.json()) as { settings: GraphExportSettings };
      return graph.settings;
    };
    load().then(
      (seed) => live && setFetched({ key: current, seed, error: null }),
      (err: unknown) => live && setFetched({ key: current, seed: null, error: errorText(err) }),
    );
    // Read again when the host's settings may have changed; a failed read keeps the ones shown,
    // and an unchanged answer keeps its object.
    const stop = subscribeChanges?.((data) => {
      if (!bringsSettings(data)) return;
      load().then(
        (seed) =>
          live &&
          setFetched((was) =>
            was?.key === current && was.seed && JSON.stringify(was.seed) === JSON.stringify(seed)
              ? was
              : { key: current, seed, error: null },
          ),
        (err: unknown) => console.error("Failed to load graph settings", err),
      );
    });
    return () => {
      live = false;
      stop?.();
    };
  }, [base, token, subscribeChanges]);

  // An answer for other endpoints than the current ones counts for nothing.
  if (key === null || fetched?.key !== key) return { seed: null, error: null };
  return { seed: fetched.seed, error: fetched.error };
}
