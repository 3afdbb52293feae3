// Long work done in tasks between the page's frames: each task goes on until the time since the
// last frame reaches a budget, so no frame waits much longer than that for the work, and the time
// until a frame comes is not left idle.

/** How long after a frame the work may go on before it leaves the page to draw the next one. */
export const FRAME_BUDGET_MS = 60;

/**
 * Runs `step` in tasks until it answers true (done), then `onDone`: within each task as often as
 * the budget since the last frame allows. Answers a function that stops it.
 */
export function inSteps(step: () => boolean, onDone: () => void, budget = FRAME_BUDGET_MS): () => void {
  let lastFrame = performance.now();
  let frame = 0;
  let stopped = false;
  const tick = () => {
    lastFrame = performance.now();
    frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  // Tasks through a message channel: a timer's would wait some milliseconds once they nest.
  const channel = new MessageChannel();
  const next = () => channel.port2.postMessage(null);
  const stop = () => {
    stopped = true;
    cancelAnimationFrame(frame);
    channel.port1.close();
  };
  const run = () => {
    if (stopped) return;
    // A task that finds the budget spent does one step only, so the frame is not kept waiting
    // for long and the time until it comes is not idle.
    const since = performance.now() - lastFrame;
    do
      if (step()) {
        stop();
        onDone();
        return;
      }
    while (since < budget && performance.now() - lastFrame < budget);
    next();
  };
  channel.port1.onmessage = run;
  next();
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

/**
 * Resolves in a task after the page has shown its next frame (or after a short while, for a page that draws
 * none), so that work started then is not in the frame that was waiting; at once where there are no frames.
 */
export function afterFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(done, 100);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      setTimeout(done, 0);
    });
  });
}
