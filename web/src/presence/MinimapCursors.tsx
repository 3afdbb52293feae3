// Dots for the peers' pointers over the canvas's minimap, in a layer on the page
// body; redrawn when the peers or the view change.

import { useOptionsStore, useViewport } from "@xyflow/react";
import { useLayoutEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { minimapDots, type Box } from "./peers";
import { usePeers } from "./PresenceProvider";

function viewBoxOf(svg: Element | null | undefined): Box | null {
  const parts = svg
    ?.getAttribute("viewBox")
    ?.trim()
    .split(/[\s,]+/)
    .map(Number);
  if (!parts || parts.length !== 4 || parts.some((n) => !Number.isFinite(n))) return null;
  return { x: parts[0], y: parts[1], width: parts[2], height: parts[3] };
}

export function MinimapCursors() {
  const peers = usePeers();
  const view = useViewport();
  const root = useOptionsStore((s) => s.domNode);
  const layer = useRef<HTMLDivElement>(null);

  // The dots follow the minimap's drawn box, which only the page knows.
  useLayoutEffect(() => {
    const host = layer.current;
    if (!host) return;
    const map = root?.querySelector(".react-flow__minimap");
    const box = viewBoxOf(map?.querySelector("svg"));
    const r = map?.getBoundingClientRect();
    const dots = box && r ? minimapDots(peers, box, { x: r.left, y: r.top, width: r.width, height: r.height }) : [];
    host.replaceChildren(
      ...dots.map((d) => {
        const dot = document.createElement("span");
        dot.className = "minimap-cursor";
        dot.style.left = d.left + "px";
        dot.style.top = d.top + "px";
        dot.style.background = d.color;
        return dot;
      }),
    );
  }, [peers, view, root]);

  return createPortal(<div className="minimap-cursors" ref={layer} />, document.body);
}
