// The note body's own double-click: two clicks close in time and place, told
// apart before the canvas sees them.

export interface NoteClick {
  time: number;
  x: number;
  y: number;
}

const WITHIN_MS = 500;
const WITHIN_PX = 6;

export function isNoteDoubleClick(first: NoteClick | null, second: NoteClick): boolean {
  return (
    first !== null &&
    second.time - first.time <= WITHIN_MS &&
    Math.abs(second.x - first.x) < WITHIN_PX &&
    Math.abs(second.y - first.y) < WITHIN_PX
  );
}

/**
 * Watches the page's clicks (capture phase, ahead of the canvas) over the element;
 * the second click of a pair is swallowed and calls `onDouble`. Returns the stop.
 */
export function watchNoteDoubleClick(
  el: HTMLElement,
  onDouble: () => void,
  now: () => number = () => performance.now(),
): () => void {
  let last: NoteClick | null = null;
  const onClick = (e: MouseEvent) => {
    const r = el.getBoundingClientRect();
    if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) return;
    const click = { time: now(), x: e.clientX, y: e.clientY };
    if (isNoteDoubleClick(last, click)) {
      last = null;
      e.preventDefault();
      e.stopPropagation();
      onDouble();
    } else {
      last = click;
    }
  };
  document.addEventListener("click", onClick, true);
  return () => document.removeEventListener("click", onClick, true);
}
