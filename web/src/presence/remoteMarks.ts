// Canvas items that a peer has selected, marked in that peer's colour: a class
// and a style variable on cards and regions, the colour in an edge's data.

import type { CSSProperties } from "react";
import { realId } from "../canvas/canvasLogic";
import { REGION_TYPE } from "../regions/regionDrag";
import type { RemoteSelection } from "./peers";

interface Element {
  id: string;
  type?: string;
  className?: string;
  style?: CSSProperties;
}

/** The elements with the marks of `remote`; unmarked elements keep their identity. */
export function markRemoteNodes<T extends Element>(elements: T[], remote: ReadonlyMap<string, RemoteSelection>): T[] {
  if (remote.size === 0) return elements;
  return elements.map((e) => {
    const r = remote.get(e.id);
    if (!r) return e;
    const mark = e.type === REGION_TYPE ? "region--remote-selected" : "node--remote-selected";
    return {
      ...e,
      className: [e.className, mark].filter(Boolean).join(" "),
      style: { ...e.style, "--remote-sel-color": r.color } as CSSProperties,
    };
  });
}

export function markRemoteEdges<T extends { id: string; data?: object }>(
  edges: T[],
  remote: ReadonlyMap<string, RemoteSelection>,
): T[] {
  if (remote.size === 0) return edges;
  return edges.map((e) => {
    const r = remote.get(realId(e.id));
    return r ? { ...e, data: { ...e.data, remoteSelColor: r.color } } : e;
  });
}
