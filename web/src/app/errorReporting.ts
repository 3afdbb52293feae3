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

function reasonText(reason: unknown): string {
  if (reason instanceof Error) return reason.stack || reason.message;
  return String(reason);
}

/** Armed before the first render: window errors and unhandled promise rejections. */
export function armErrorReporting(target: Window = window): void {
  target.addEventListener("error", (event: ErrorEvent) => {
    reportFrontendError(`error: ${event.message} @ ${event.filename}:${event.lineno}:${event.colno}`);
  });
  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    reportFrontendError(`unhandledrejection: ${reasonText(event.reason)}`);
  });
}
