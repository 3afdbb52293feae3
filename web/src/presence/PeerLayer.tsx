// The peers' selection rectangles and pointers, drawn in canvas coordinates; each
// pointer is scaled against the zoom so it keeps its screen size.

import type { Peer } from "./peers";
import { translucent } from "./peers";

const ARROW = "M1 1 L1 16 L5 12.5 L8 20 L10.5 19 L7.5 11.5 L13 11.5 Z";

export function PeerLayer({ peers, zoom }: { peers: readonly Peer[]; zoom: number }) {
  const scale = zoom > 0 ? 1 / zoom : 1;
  return (
    <>
      {peers.map(
        (p) =>
          p.marquee && (
            <div
              key={"m:" + p.id}
              className="presence-marquee"
              style={{
                transform: `translate(${p.marquee.x}px, ${p.marquee.y}px)`,
                width: p.marquee.w,
                height: p.marquee.h,
                borderColor: p.color,
                background: translucent(p.color),
              }}
            />
          ),
      )}
      {peers.map((p) => (
        <div
          key={"c:" + p.id}
          className="presence-cursor"
          style={{ transform: `translate(${p.x}px, ${p.y}px) scale(${scale})`, transformOrigin: "0 0" }}
        >
          <svg width={16} height={22} viewBox="0 0 16 22" aria-hidden="true">
            <path d={ARROW} fill={p.color} stroke="#0c0c0c" strokeWidth={1} />
          </svg>
          <span className="presence-cursor__name" style={{ background: p.color }}>
            {p.name}
          </span>
        </div>
      ))}
    </>
  );
}
