// The web view's media elements do not load from the local-file scheme (fetch does):
// local audio and video are read through it once and played from an object address.

import { useEffect, useState } from "react";

const LOCAL_FILE = "tessarin-file:";

/** The address a media element can play: local files as an object address, once read; null while reading. */
export function usePlayableUrl(url: string): string | null {
  const local = url.startsWith(LOCAL_FILE);
  const [read, setRead] = useState<{ url: string; playable: string } | null>(null);
  useEffect(() => {
    if (!local) return;
    let live = true;
    let objectUrl: string | null = null;
    fetch(url)
      .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(`status ${r.status}`))))
      .then(
        (blob) => {
          if (!live) return;
          objectUrl = URL.createObjectURL(blob);
          setRead({ url, playable: objectUrl });
        },
        // The element then fails on the original address and shows its error.
        () => live && setRead({ url, playable: url }),
      );
    return () => {
      live = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [url, local]);
  if (!local) return url;
  return read?.url === url ? read.playable : null;
}
