// Named timings of the page's heavier steps, as User Timing measures that the benchmarks read back
// (`performance.getEntriesByType("measure")`); steps shorter than a millisecond leave no entry.

const entries = typeof performance !== "undefined" && typeof performance.measure === "function";

/** Runs `step` and records how long it took under `name`. */
export function timed<T>(name: string, step: () => T): T {
  if (!entries) return step();
  const start = performance.now();
  try {
    return step();
  } finally {
    const duration = performance.now() - start;
    if (duration >= 1) {
      try {
        performance.measure(name, { start, duration });
      } catch {
        // An engine without the options form of measure records nothing.
      }
    }
  }
}
