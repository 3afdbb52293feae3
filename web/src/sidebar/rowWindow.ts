// The node list of a large graph as a window: only the rows in and near the
// scrolled part of the list are page elements; spacers of the same height stand
// in for the others, so the list scrolls as if every row were there.

import { useLayoutEffect, useState } from "react";
import { flushSync } from "react-dom";

/** Lists of at most this many rows put every row on the page. */
export const WINDOW_FROM = 300;
/** A row's height until one is measured (the rows' minimum height). */
export const ROW_HEIGHT = 25;
/** Rows this far above and below the visible part exist too, so a scroll shows no gap. */
export const OVERSCAN_PX = 600;
/** The scroll position is taken in steps of this size: scrolling within a step renders nothing. */
const STEP_PX = 200;

/** The part of the list the rows must cover, in pixels from the top of its content. */
export interface ListView {
  top: number;
  height: number;
  rowHeight: number;
}

/** Which rows of a run exist: [from, to) of its `count`, and the spacer heights around them. */
export interface RunSlice {
  from: number;
  to: number;
  before: number;
  after: number;
}

/**
 * The rows of one run of `count` equal rows whose first row is line `start` of the
 * list (headers count as lines) that touch the view grown by the overscan; all of
 * them without a view.
 */
export function runSlice(start: number, count: number, view: ListView | null): RunSlice {
  if (!view) return { from: 0, to: count, before: 0, after: 0 };
  const h = view.rowHeight;
  const first = Math.floor((view.top - OVERSCAN_PX) / h) - start;
  const last = Math.ceil((view.top + view.height + OVERSCAN_PX) / h) - start;
  const from = Math.min(count, Math.max(0, first));
  const to = Math.max(from, Math.min(count, last));
  return { from, to, before: from * h, after: (count - to) * h };
}

/** A run of rows in the list: its header line (a region's row, "Other Nodes"), and whether its rows are shown. */
export interface Run {
  header: boolean;
  count: number;
  shown: boolean;
}

/** Each run's slice in list order, null for a run whose rows are not shown. */
export function listSlices(runs: readonly Run[], view: ListView | null): (RunSlice | null)[] {
  let line = 0;
  return runs.map((run) => {
    if (run.header) line += 1;
    if (!run.shown || run.count === 0) return null;
    const slice = runSlice(line, run.count, view);
    line += run.count;
    return slice;
  });
}

/** The scroll position in steps, so the window moves a step at a time. */
export function steppedTop(scrollTop: number): number {
  return Math.floor(Math.max(0, scrollTop) / STEP_PX) * STEP_PX;
}

/**
 * The view of the scrolling list while it holds more than `WINDOW_FROM` rows, else
 * null (every row exists), and the ref for the list's element: the view follows that
 * element's scrolling and size, also when the list is shown again as a new element.
 */
export function useListView(rows: number): [ListView | null, (element: HTMLElement | null) => void] {
  const windowed = rows > WINDOW_FROM;
  const [el, setEl] = useState<HTMLElement | null>(null);
  const [view, setView] = useState<ListView>(() => ({
    top: 0,
    height: typeof window === "undefined" ? 0 : window.innerHeight,
    rowHeight: ROW_HEIGHT,
  }));
  useLayoutEffect(() => {
    if (!windowed || !el) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      const row = el.querySelector(".node-list-item");
      const measured = row ? row.getBoundingClientRect().height : 0;
      setView((v) => {
        const next = {
          top: steppedTop(el.scrollTop),
          // A list not laid out yet (no height) keeps the first guess.
          height: el.clientHeight > 0 ? el.clientHeight : v.height,
          rowHeight: measured > 0 ? measured : v.rowHeight,
        };
        return next.top === v.top && next.height === v.height && next.rowHeight === v.rowHeight ? v : next;
      });
    };
    // The rows for a new scroll position are rendered before that frame is painted.
    const later = () => {
      if (!frame) frame = requestAnimationFrame(() => flushSync(read));
    };
    read();
    el.addEventListener("scroll", later, { passive: true });
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(later);
    resize?.observe(el);
    return () => {
      el.removeEventListener("scroll", later);
      resize?.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [el, windowed]);
  return [windowed ? view : null, setEl];
}
