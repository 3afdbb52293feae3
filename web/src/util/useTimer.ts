// A timer owned by a component: cleared when it goes away.

import { useCallback, useEffect, useRef } from "react";
import { useLatest } from "./useLatest";

type Timer = ReturnType<typeof setTimeout>;

/**
 * Leading: the first call starts it and calls while it is pending start nothing. Trailing: every
 * call starts it anew, so it fires once after the last call.
 */
export function useTimer(ms: number, mode: "leading" | "trailing", action: () => void): () => void {
  const timer = useRef<Timer | null>(null);
  const latest = useLatest(action);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    },
    [],
  );
  return useCallback(() => {
    if (timer.current) {
      if (mode === "leading") return;
      clearTimeout(timer.current);
    }
    timer.current = setTimeout(() => {
      timer.current = null;
      latest.current();
    }, ms);
  }, [ms, mode, latest]);
}
