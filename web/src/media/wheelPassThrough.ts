// Which wheel turns over a scrolling note stay with it and which zoom the canvas.

export interface ScrollBox {
  overflowY: string;
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/** True when the wheel turn goes on to the canvas; false when the box scrolls instead. */
export function wheelPassThrough(box: ScrollBox, deltaY: number): boolean {
  if (box.overflowY !== "auto" && box.overflowY !== "scroll") return true;
  if (deltaY > 0) return box.scrollHeight - box.clientHeight - box.scrollTop <= 1;
  if (deltaY < 0) return box.scrollTop <= 1;
  return true;
}

/** Keeps the wheel turns that scroll the element from reaching the canvas; returns the stop. */
export function keepScrollingWheel(el: HTMLElement): () => void {
  const onWheel = (e: WheelEvent) => {
    const style = getComputedStyle(el);
    const box = {
      overflowY: style.overflowY,
      scrollTop: el.scrollTop,
      scrollHeight: el.scrollHeight,
      clientHeight: el.clientHeight,
    };
    if (!wheelPassThrough(box, e.deltaY)) e.stopPropagation();
  };
  el.addEventListener("wheel", onWheel, { passive: true });
  return () => el.removeEventListener("wheel", onWheel);
}
