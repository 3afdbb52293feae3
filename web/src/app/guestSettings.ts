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

export function useGuestSettings(base: string | null, token: string | null) {
  const [state, setState] = useState<{ seed: GraphExportSettings | null; error: string | null }>({
    seed: null,
    error: null,
  });

  useEffect(() => {
    setState({ seed: null, error: null });
    if (base === null || token === null) return;
    let live = true;
    (async () => {
      const res = await fetch(base + "/api/graph", { headers: { Authorization: "Bearer " + token } });
      if (!res.ok) throw new Error(guestLoadError(res.status));
      const graph = (await res.json()) as { settings: GraphExportSettings };
      return graph.settings;
    })().then(
      (seed) => live && setState({ seed, error: null }),
      (err: unknown) => live && setState({ seed: null, error: errorText(err) }),
    );
    return () => {
      live = false;
    };
  }, [base, token]);

  return state;
}
