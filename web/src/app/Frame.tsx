// The minimal frame shown until the full workspace exists: the application's
// name and the build it runs, read through the command bridge.

import { useEffect, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { BuildInfo } from "../api/types";

export function Frame() {
  const [info, setInfo] = useState<BuildInfo | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    nativeApi.getBuildInfo().then(
      (answer) => live && setInfo(answer),
      (err: unknown) => live && setError(String(err)),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="app-frame">
      <h1 className="app-frame__title">Tessarin</h1>
      <p className="app-frame__build" data-testid="build-info">
        {info
          ? `Version ${info.version} (${info.buildDate})`
          : error !== null
            ? `Native bridge unavailable: ${error}`
            : "Loading Tessarin…"}
      </p>
    </main>
  );
}
