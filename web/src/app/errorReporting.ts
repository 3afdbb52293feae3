// Front-end errors go to the native front-end log. The report calls the command
// directly (not through nativeApi) and never throws, so reporting cannot loop.

import { invoke } from "../shell/bridge";

export function reportFrontendError(message: string): void {
  try {
    void invoke("log_frontend_error", { message }).catch(() => {});
  } catch {
    // nothing: a report must never fail its caller
  }
}

/**
 * An error's stack, or its message without one. WebKit's stack holds only the
 * frames, so "name: message" goes before a stack that does not start with it.
 */
export function errorText(reason: unknown): string {
  if (!(reason instanceof Error)) return String(reason);
  const head = `${reason.name}: ${reason.message}`;
  const stack = reason.stack;
  if (!stack) return reason.message;
  return stack.startsWith(head) ? stack : `${head}\n${stack}`;
}

// The engine's notice that some size observations wait for the next frame: no fault,
// and frequent while the canvas mounts cards.
const RESIZE_LOOP_NOTICE = "ResizeObserver loop completed with undelivered notifications";

/** Armed before the first render: window errors and unhandled promise rejections. */
export function armErrorReporting(target: Window = window): void {
  target.addEventListener("error", (event: ErrorEvent) => {
    if (event.message?.startsWith(RESIZE_LOOP_NOTICE)) return;
    reportFrontendError(`error: ${event.message} @ ${event.filename}:${event.lineno}:${event.colno}`);
  });
  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    reportFrontendError(`unhandledrejection: ${errorText(event.reason)}`);
  });
}
