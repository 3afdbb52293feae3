// A timer owned by a component: cleared when it goes away.

import { useCallback, useEffect, useRef } from "react";
import { useLatest } from "./useLatest";

type Timer = ReturnType<typeof setTimeout>;

/**
 * Trailing: every call starts it anew, so it fires once after the last call. At once: the first call
 * acts at once and starts it; calls while it is pending act once when it ends, which starts it again.
 */
export function useTimer(ms: number, mode: "trailing" | "at once", action: () => void): () => void {
  const timer = useRef<Timer | null>(null);
  const called = useRef(false);
  const latest = useLatest(action);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    },
    [],
  );
  return useCallback(() => {
    if (mode === "at once") {
      if (timer.current) {
        called.current = true;
        return;
      }
      const start = () => {
        timer.current = setTimeout(() => {
          timer.current = null;
          if (!called.current) return;
          called.current = false;
          start();
          latest.current();
        }, ms);
      };
      start();
      latest.current();
      return;
    }
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      latest.current();
    }, ms);
  }, [ms, mode, latest]);
}
