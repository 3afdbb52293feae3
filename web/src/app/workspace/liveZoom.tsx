// The canvas's zoom, which changes on every frame of a wheel zoom, kept outside
// the workspace's state: only the status bar that shows it redraws.

import { useState, useSyncExternalStore } from "react";
import { StatusBar, type StatusBarProps } from "../../bars/StatusBar";

export interface LiveZoom {
  get: () => number;
  set: (zoom: number) => void;
  subscribe: (listener: () => void) => () => void;
}

export function useLiveZoom(initial = 1): LiveZoom {
  const [live] = useState<LiveZoom>(() => {
    let zoom = initial;
    const listeners = new Set<() => void>();
    return {
      get: () => zoom,
      set: (next) => {
        if (next === zoom) return;
        zoom = next;
        for (const l of listeners) l();
      },
      subscribe: (l) => {
        listeners.add(l);
        return () => listeners.delete(l);
      },
    };
  });
  return live;
}

export function LiveStatusBar({ zoom, ...rest }: Omit<StatusBarProps, "zoom"> & { zoom: LiveZoom }) {
  return <StatusBar {...rest} zoom={useSyncExternalStore(zoom.subscribe, zoom.get)} />;
}
