// The bar of a running auto layout, with its Cancel button. A workspace that goes
// away cancels the run it started.

import { useEffect, useSyncExternalStore } from "react";
import { layoutRuns as defaultRuns, type LayoutRuns } from "./layoutRuns";

export function LayoutProgress({ runs = defaultRuns }: { runs?: LayoutRuns }) {
  const state = useSyncExternalStore(runs.subscribe, runs.getSnapshot);
  useEffect(() => () => runs.cancel(), [runs]);
  if (!state.running || !state.shown) return null;
  const percent = Math.round(state.done * 100);
  return (
    <div className="layout-progress" role="status">
      <span className="layout-progress__label">
        Laying out {state.cards.toLocaleString("en-US")} cards… {percent}%
      </span>
      <span className="layout-progress__bar">
        <span className="layout-progress__fill" style={{ width: `${percent}%` }} />
      </span>
      <button type="button" className="btn btn--ghost layout-progress__cancel" onClick={runs.cancel}>
        Cancel
      </button>
    </div>
  );
}
