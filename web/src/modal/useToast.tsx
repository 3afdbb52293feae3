// The workspace's one toast. Whoever shows a toast also clears it after its own
// delay; a timer clears only the toast it showed, never one shown after it.

import { useCallback, useEffect, useRef, useState } from "react";

export interface Toast {
  msg: string;
  ok: boolean;
}

export const TOAST_OK_MS = 2500;
export const TOAST_ERROR_MS = 4000;

export function useToast() {
  const [toast, setToast] = useState<Toast | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  /** ms null: the toast stays until another one replaces it. */
  const showToast = useCallback((msg: string, ok: boolean, ms: number | null = ok ? TOAST_OK_MS : TOAST_ERROR_MS) => {
    const shown: Toast = { msg, ok };
    setToast(shown);
    if (ms === null) return;
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToast((current) => (current === shown ? null : current));
    }, ms);
    timers.current.add(timer);
  }, []);
  return { toast, showToast };
}

export function ToastView({ toast }: { toast: Toast | null }) {
  if (!toast) return null;
  return (
    <div className={toast.ok ? "save-toast" : "save-toast save-toast--error"} role="status">
      {toast.msg}
    </div>
  );
}
