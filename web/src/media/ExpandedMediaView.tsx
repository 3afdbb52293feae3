// One media item over the whole window, playing on from where the card's element was.

import { useEffect, useRef, type SyntheticEvent } from "react";
import { createPortal } from "react-dom";
import type { NodeMedia } from "../api/types";

const stop = (e: SyntheticEvent) => e.stopPropagation();

export function ExpandedMediaView({
  item,
  url,
  startAt,
  onClose,
}: {
  item: NodeMedia;
  url: string;
  /** The card element's play position when the view opened. */
  startAt: number;
  /** Called with the view element's play position (NaN when it has none). */
  onClose: (position: number) => void;
}) {
  const mediaRef = useRef<HTMLMediaElement | null>(null);
  const close = () => onClose(mediaRef.current?.currentTime ?? NaN);
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") closeRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const start = (e: SyntheticEvent<HTMLMediaElement>) => {
    const el = e.currentTarget;
    if (startAt > 0) el.currentTime = startAt;
    el.play().catch(() => {});
  };
  const media = {
    ref: (el: HTMLMediaElement | null) => {
      mediaRef.current = el;
    },
    src: url,
    controls: true,
    onLoadedMetadata: start,
    onClick: stop,
  };
  let body;
  if (item.mediaType === "video") body = <video className="media-modal__media" {...media} />;
  else if (item.mediaType === "audio")
    body = (
      <div className="media-modal__audio" onClick={stop}>
        {item.label && <div className="media-modal__audio-label">{item.label}</div>}
        <audio {...media} />
      </div>
    );
  else body = <img className="media-modal__media" src={url} alt={item.label} draggable={false} onClick={stop} />;

  return createPortal(
    <div
      className="media-modal-overlay"
      onClick={close}
      onMouseDown={stop}
      onPointerDown={stop}
      onDoubleClick={stop}
      onContextMenu={stop}
      onWheel={stop}
    >
      <div className="media-modal">
        {body}
        <button
          type="button"
          className="media-modal__close"
          title="Close (Esc)"
          onClick={(e) => {
            e.stopPropagation();
            close();
          }}
        >
          ✕
        </button>
      </div>
    </div>,
    document.body,
  );
}
