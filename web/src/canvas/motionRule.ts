// When the view moves over the motion layer (the drawn cards and edges) instead of the page
// elements. A run is the view's moves from the first until it has been still a moment. A run
// moves over the layer only while it is a pan: a zoom (a wheel turn) or a drag with the main
// button keeps the page elements for the rest of the run. The pointer moving with no button held ends the run (the hand goes for
// something on the map, which must be there to press). A pan whose layer is not painted for the
// view yet stays on the page elements until it is.

export interface MotionRun {
  moving: boolean;
  /** The run keeps the page elements: it zoomed or dragged. */
  onPage: boolean;
  /** The layer shows and the page elements it paints are hidden. */
  layer: boolean;
}

export const STILL: MotionRun = { moving: false, onPage: false, layer: false };

/**
 * The view moved; `zoomed` when its zoom changed, `dragging` while the main button drags
 * something (a card, a connection, a selection box, which may pan the view at the pane's edge),
 * `ready` when the layer is painted for the view.
 */
export function viewMoved(run: MotionRun, zoomed: boolean, dragging: boolean, ready: boolean): MotionRun {
  const onPage = zoomed || dragging || (run.moving && run.onPage);
  return { moving: true, onPage, layer: !onPage && (run.layer || ready) };
}

/** The pointer moved with `buttons` held: with none, the run ends (the next pan is a run of its own). */
export function pointerMoved(run: MotionRun, buttons: number): MotionRun {
  return buttons !== 0 || !run.moving ? run : STILL;
}
