// Inside the canvas: follows the local pointer and selection rectangle for the
// presence socket, and draws the peers in the canvas's viewport so they pan and
// zoom with the graph.

import { useOptionsStore, useReactFlow, useViewport, ViewportPortal } from "@xyflow/react";
import { useEffect } from "react";
import type { Marquee } from "./peers";
import { PeerLayer } from "./PeerLayer";
import { usePeers, usePresenceActions } from "./PresenceProvider";

const NO_SNAP = { snapToGrid: false };

export function PresenceCursors() {
  const peers = usePeers();
  const { sendCursor } = usePresenceActions();
  const { zoom } = useViewport();
  const { screenToFlowPosition } = useReactFlow();
  const root = useOptionsStore((s) => s.domNode);

  useEffect(() => {
    if (!root) return;
    let last = { x: 0, y: 0 };
    const toCanvas = (x: number, y: number) => screenToFlowPosition({ x, y }, NO_SNAP);
    const marquee = (): Marquee | null => {
      const band = root.querySelector(".react-flow__selection");
      const r = band?.getBoundingClientRect();
      if (!r || r.width < 1 || r.height < 1) return null;
      const a = toCanvas(r.left, r.top);
      const b = toCanvas(r.right, r.bottom);
      return { x: a.x, y: a.y, w: b.x - a.x, h: b.y - a.y };
    };
    const move = (e: MouseEvent) => {
      if (!(e.target instanceof Node) || !root.contains(e.target)) return;
      last = toCanvas(e.clientX, e.clientY);
      sendCursor(last.x, last.y, marquee());
    };
    const up = () => sendCursor(last.x, last.y, null);
    document.addEventListener("mousemove", move, true);
    document.addEventListener("mouseup", up, true);
    return () => {
      document.removeEventListener("mousemove", move, true);
      document.removeEventListener("mouseup", up, true);
    };
  }, [root, screenToFlowPosition, sendCursor]);

  return (
    <ViewportPortal>
      <PeerLayer peers={peers} zoom={zoom} />
    </ViewportPortal>
  );
}
