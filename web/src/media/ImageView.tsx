// A card's picture and video: a pulsing placeholder until ready, the error text on failure.

import { useState } from "react";

type Load = "loading" | "ready" | "error";

const FAILED = "⚠ Failed to load";

function Loading({ load }: { load: Load }) {
  if (load === "loading") return <div className="node-media-placeholder" />;
  if (load === "error") return <div className="node-media-error">{FAILED}</div>;
  return null;
}

/** Keyed by its address at the caller, so a new address starts loading again. */
export function ImageView({ url }: { url: string }) {
  const [load, setLoad] = useState<Load>("loading");
  return (
    <div className="node-media-wrap">
      <Loading load={load} />
      {load !== "error" && (
        <img
          className="node-media-img"
          src={url}
          alt=""
          draggable={false}
          hidden={load !== "ready"}
          onLoad={() => setLoad("ready")}
          onError={() => setLoad("error")}
        />
      )}
    </div>
  );
}

export function VideoView({ url, mediaRef }: { url: string | null; mediaRef: (el: HTMLMediaElement | null) => void }) {
  const [load, setLoad] = useState<Load>("loading");
  const ready = () => setLoad((l) => (l === "loading" ? "ready" : l));
  return (
    <div className="node-media-wrap">
      <Loading load={load} />
      {load !== "error" && (
        <video
          ref={mediaRef}
          className="node-media-video nodrag nopan"
          src={url ?? undefined}
          controls
          preload="metadata"
          draggable={false}
          hidden={load !== "ready"}
          onCanPlay={ready}
          onLoadedData={ready}
          onError={() => setLoad("error")}
        />
      )}
    </div>
  );
}
