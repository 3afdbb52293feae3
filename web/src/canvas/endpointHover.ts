// The two end cards of the edge under the pointer, kept outside the canvas's
// shared context: a hover change redraws those cards only, not every card.

import { useSyncExternalStore } from "react";

export interface EndpointHover {
  set: (ids: ReadonlySet<string>) => void;
  has: (id: string) => boolean;
  subscribe: (listener: () => void) => () => void;
}

export function createEndpointHover(): EndpointHover {
  let ids: ReadonlySet<string> = new Set();
  const listeners = new Set<() => void>();
  return {
    set: (next) => {
      if (next.size === ids.size && [...next].every((id) => ids.has(id))) return;
      ids = next;
      for (const l of listeners) l();
    },
    has: (id) => ids.has(id),
    subscribe: (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
}

/** Whether the card is an end of the hovered edge. */
export function useIsHoveredEndpoint(hover: EndpointHover, id: string): boolean {
  return useSyncExternalStore(hover.subscribe, () => hover.has(id));
}
