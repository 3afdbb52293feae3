// jsdom has no ResizeObserver; the canvas needs one to mount. Nothing is ever measured here.
if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
