// What a card keeps for its media: the video and audio elements by item id, and
// the item open in the expanded view with the position it opened at.

import { useCallback, useRef, useState, type ReactNode } from "react";
import type { NodeMedia } from "../api/types";
import { ExpandedMediaView } from "./ExpandedMediaView";

export interface CardMedia {
  register: (id: string, el: HTMLMediaElement | null) => void;
  expand: (item: NodeMedia, url: string) => void;
  /** The expanded view while one is open. */
  view: ReactNode;
}

export function useCardMedia(): CardMedia {
  const elements = useRef(new Map<string, HTMLMediaElement>());
  const [open, setOpen] = useState<{ item: NodeMedia; url: string; startAt: number } | null>(null);

  const register = useCallback((id: string, el: HTMLMediaElement | null) => {
    if (el) elements.current.set(id, el);
    else elements.current.delete(id);
  }, []);
  const expand = useCallback((item: NodeMedia, url: string) => {
    const el = elements.current.get(item.id);
    const startAt = el && Number.isFinite(el.currentTime) ? el.currentTime : 0;
    el?.pause();
    setOpen({ item, url, startAt });
  }, []);
  const close = useCallback((id: string, position: number) => {
    const el = elements.current.get(id);
    if (el && Number.isFinite(position)) el.currentTime = position;
    setOpen(null);
  }, []);

  const view = open && (
    <ExpandedMediaView
      item={open.item}
      url={open.url}
      startAt={open.startAt}
      onClose={(position) => close(open.item.id, position)}
    />
  );
  return { register, expand, view };
}
