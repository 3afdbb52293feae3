// The layout worker: lays out the graph it is sent, telling its progress on the way,
// so that the window stays live meanwhile. One graph per worker; it is ended to cancel.

import { layeredCentres, type LayeredGraph } from "./layeredEngine";

export type LayoutWorkerAnswer = { kind: "progress"; done: number } | { kind: "done"; centres: Float64Array };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<LayeredGraph>) => void) | null;
  postMessage: (message: LayoutWorkerAnswer, transfer?: Transferable[]) => void;
};

scope.onmessage = (event) => {
  let told = 0;
  const centres = layeredCentres(event.data, undefined, (done) => {
    // A few dozen messages at most: the page redraws its bar for each.
    if (done - told >= 0.02 || done === 1) {
      told = done;
      scope.postMessage({ kind: "progress", done });
    }
  });
  scope.postMessage({ kind: "done", centres }, [centres.buffer]);
};
