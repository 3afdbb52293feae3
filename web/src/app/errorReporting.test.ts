import { afterEach, describe, expect, it } from "vitest";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { armErrorReporting, reportFrontendError } from "./errorReporting";

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("front-end error reporting", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("reports window errors and unhandled rejections through log_frontend_error", async () => {
    bridge = installBridge();
    const target = new EventTarget() as unknown as Window;
    armErrorReporting(target);
    target.dispatchEvent(
      Object.assign(new Event("error"), { message: "boom", filename: "index.js", lineno: 3, colno: 7 }),
    );
    // The engine's resize-loop notice is not a fault and is not logged.
    target.dispatchEvent(
      Object.assign(new Event("error"), {
        message: "ResizeObserver loop completed with undelivered notifications.",
        filename: "",
        lineno: 0,
        colno: 0,
      }),
    );
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: "Save failed" }));
    const withStack = new Error("bad");
    withStack.stack = "Error: bad\n    at x";
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: withStack }));
    // WebKit's stack holds only frames: the error's name and message go first.
    const framesOnly = new TypeError("worse");
    framesOnly.stack = "f@index.js:1:2";
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: framesOnly }));
    await flush();
    expect(bridge.calls).toEqual([
      { cmd: "log_frontend_error", args: { message: "error: boom @ index.js:3:7" } },
      { cmd: "log_frontend_error", args: { message: "unhandledrejection: Save failed" } },
      { cmd: "log_frontend_error", args: { message: "unhandledrejection: Error: bad\n    at x" } },
      { cmd: "log_frontend_error", args: { message: "unhandledrejection: TypeError: worse\nf@index.js:1:2" } },
    ]);
  });

  it("swallows a failing report", async () => {
    bridge = installBridge(() => {
      throw "log write failed";
    });
    expect(() => reportFrontendError("x")).not.toThrow();
    await flush();
    bridge.uninstall();
    expect(() => reportFrontendError("no bridge")).not.toThrow();
    await flush();
  });
});
