// Elements handed to the canvas library as shown or hidden. A hidden card keeps
// its size and its four handles, so the library can still fit it, drag it with a
// selection and draw a shown edge to it. Each element's two forms are made once,
// so an element that did not change keeps its identity and the library skips it.

import type { Edge, Node } from "@xyflow/react";
import { staticHandles } from "./cardBoxes";
import type { Box } from "./spatialIndex";

const hiddenNodes = new WeakMap<Node, { w: number; h: number; node: Node }>();
const hiddenEdges = new WeakMap<Edge, Edge>();

export function nodeWithLiveness<N extends Node>(element: N, shown: boolean, box: Box | undefined): N {
  if (shown || !box) return element;
  const cached = hiddenNodes.get(element);
  if (cached && cached.w === box.width && cached.h === box.height) return cached.node as N;
  const node = {
    ...element,
    hidden: true,
    initialWidth: box.width,
    initialHeight: box.height,
    handles: staticHandles(box.width, box.height),
  };
  hiddenNodes.set(element, { w: box.width, h: box.height, node });
  return node;
}

export function edgeWithLiveness<E extends Edge>(element: E, shown: boolean): E {
  if (shown) return element;
  let edge = hiddenEdges.get(element);
  if (!edge) {
    edge = { ...element, hidden: true };
    hiddenEdges.set(element, edge);
  }
  return edge as E;
}
