// A value that reaches its readers a frame after it changed, when the change is a big one: the render
// that takes a big change of the map (a load, an undo, a layout) does not also make what is drawn from
// it, which is made in a later frame, after the page has shown one.

import { useEffect, useMemo, useRef } from "react";
import { useFollowingState } from "../util/useFollowingState";
import { useLatest } from "../util/useLatest";

interface Lag<T> {
  /** What the readers get. */
  had: T;
  /** The value the wait ended with: it goes through however big its change. */
  ready: T | null;
}

interface LagInputs<T> {
  value: T;
  big: (had: T, next: T) => boolean;
}

function followLag<T>(s: Lag<T>, i: LagInputs<T>): Lag<T> {
  if (s.had === i.value) return s;
  if (s.ready === i.value || !i.big(s.had, i.value)) return { had: i.value, ready: null };
  return s;
}

/**
 * The value as its readers get it: `value` itself while `big(previous, value)` says the change from the
 * value they had is small; after a big change, the value they had until the page has shown a frame, then
 * the newest one. `big` is a module function.
 */
export function useFrameLagged<T>(value: T, big: (had: T, next: T) => boolean): T {
  const inputs = useMemo(() => ({ value, big }), [value, big]);
  const [lag, update] = useFollowingState<Lag<T>, LagInputs<T>>(() => ({ had: value, ready: null }), inputs, followLag);
  const latest = useLatest(value);
  const lagging = lag.had !== value;
  const frame = useRef(0);
  useEffect(() => {
    // One wait at a time: changes that come meanwhile are taken with it, none starts it over.
    if (!lagging || frame.current) return;
    frame.current = requestAnimationFrame(
      () =>
        (frame.current = requestAnimationFrame(() => {
          frame.current = 0;
          update((s) => ({ ...s, ready: latest.current }));
        })),
    );
  }, [lagging, update, latest]);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  return lag.had;
}
