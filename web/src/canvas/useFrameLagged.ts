// A value that reaches its readers a frame after it changed, when the change is a big one: the render
// that takes a big change of the map (a load, an undo, a layout) does not also make what is drawn from
// it, which is made in a later frame, after the page has shown one.

import { useEffect, useRef, useState } from "react";
import { useLatest } from "../util/useLatest";

/**
 * The value as its readers get it: `value` itself while `big(previous, value)` says the change from the
 * value they had is small; after a big change, the value they had until the page has shown a frame, then
 * the newest one.
 */
export function useFrameLagged<T>(value: T, big: (had: T, next: T) => boolean): T {
  const [had, setHad] = useState(value);
  const latest = useLatest(value);
  const lagging = had !== value && big(had, value);
  const frame = useRef(0);
  useEffect(() => {
    if (had === value) return;
    if (!lagging) {
      setHad(value);
      return;
    }
    // One wait at a time: changes that come meanwhile are taken with it, none starts it over.
    if (frame.current) return;
    frame.current = requestAnimationFrame(
      () =>
        (frame.current = requestAnimationFrame(() => {
          frame.current = 0;
          setHad(latest.current);
        })),
    );
  }, [had, value, lagging, latest]);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  return lagging ? had : value;
}
