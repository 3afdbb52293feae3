// The host's graph settings for a guest workspace, read once per bridge and token.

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

export function useGuestSettings(base: string | null, token: string | null) {
  const key = base === null || token === null ? null : `${base}\n${token}`;
  const [fetched, setFetched] = useState<Fetched | null>(null);

  useEffect(() => {
    if (base === null || token === null) return;
    const current = `${base}\n${token}`;
    let live = true;
    (async () => {
      const res = await fetch(base + "/api/graph", { headers: { Authorization: "Bearer " + token } });
      if (!res.ok) throw new Error(guestLoadError(res.status));
      const graph = (await res.json()) as { settings: GraphExportSettings };
      return graph.settings;
    })().then(
      (seed) => live && setFetched({ key: current, seed, error: null }),
      (err: unknown) => live && setFetched({ key: current, seed: null, error: errorText(err) }),
    );
    return () => {
      live = false;
    };
  }, [base, token]);

  // An answer for other endpoints than the current ones counts for nothing.
  if (key === null || fetched?.key !== key) return { seed: null, error: null };
  return { seed: fetched.seed, error: fetched.error };
}
