// The node that flashes after a jump to it; a new flash restarts the time.

import { useCallback, useEffect, useRef, useState } from "react";

export const FLASH_MS = 1200;

export function useFlash() {
  const [flashingNodeId, setFlashing] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const flash = useCallback((id: string) => {
    if (timer.current) clearTimeout(timer.current);
    setFlashing(id);
    timer.current = setTimeout(() => {
      timer.current = null;
      setFlashing(null);
    }, FLASH_MS);
  }, []);
  return { flashingNodeId, flash };
}
