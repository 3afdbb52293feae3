// Long work done in tasks between the page's frames: each task goes on until the time since the
// last frame reaches a budget, so no frame waits longer than about that for the work, and no
// time is left idle waiting for a frame when one is not due.

/** How long after a frame the work may go on before it leaves the page to draw the next one. */
export const FRAME_BUDGET_MS = 60;

/** Without a frame for this long the page is taken to draw none, and the work goes on regardless. */
const NO_FRAMES_MS = 1000;

/**
 * Runs `step` in tasks until it answers true (done), then `onDone`: within each task as often as
 * the budget since the last frame allows. Answers a function that stops it.
 */
export function inSteps(step: () => boolean, onDone: () => void, budget = FRAME_BUDGET_MS): () => void {
  let lastFrame = performance.now();
  let frame = 0;
  let timer = 0;
  let stopped = false;
  const tick = () => {
    lastFrame = performance.now();
    frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  const stop = () => {
    stopped = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  const run = () => {
    if (stopped) return;
    // A task that finds the budget spent leaves the frame its turn and does no work, unless no
    // frames come (a hidden page).
    const since = performance.now() - lastFrame;
    if (since < budget || since > NO_FRAMES_MS)
      do
        if (step()) {
          stop();
          onDone();
          return;
        }
      while (performance.now() - lastFrame < budget);
    timer = window.setTimeout(run, 0);
  };
  timer = window.setTimeout(run, 0);
  return stop;
}

/** Runs a maker of parts with `inSteps` and hands what it made to `onMade`. Answers a function that stops it. */
export function madeInSteps<T>(parts: Generator<void, T>, onMade: (made: T) => void): () => void {
  let made: { value: T } | null = null;
  return inSteps(
    () => {
      const step = parts.next();
      if (step.done) made = { value: step.value };
      return !!step.done;
    },
    () => onMade(made!.value),
  );
}
