// Tells the guests of a hosted session about a change: publish_change 60 ms after
// the last new node, edge or region list (the lists of the first load excepted).

import { useEffect, useRef } from "react";
import { nativeApi } from "../../api/nativeApi";
import type { TesEdge, TesNode, TesRegion } from "../../api/types";
import { useTimer } from "../../util/useTimer";

export const PUBLISH_MS = 60;

export interface GraphLists {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
}

export function usePublishChange({ nodes, edges, regions }: GraphLists, guest: boolean): void {
  // Guests learn of a change from the event stream that publish_change feeds.
  const publish = useTimer(PUBLISH_MS, "trailing", () => {
    nativeApi.publishChange().catch(() => {});
  });
  const lists = useRef({ nodes, edges, regions });
  useEffect(() => {
    const seen = lists.current;
    if (seen.nodes === nodes && seen.edges === edges && seen.regions === regions) return;
    lists.current = { nodes, edges, regions };
    if (!guest) publish();
  }, [nodes, edges, regions, guest, publish]);
}
