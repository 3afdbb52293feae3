import { useMemo, useState, useSyncExternalStore } from "react";
import { History, type HistoryEntry } from "./history";

export interface HistoryValue {
  push: (entry: HistoryEntry) => void;
  during: (work: Promise<unknown>) => void;
  undo: () => Promise<void>;
  redo: () => Promise<void>;
  canUndo: boolean;
  canRedo: boolean;
  undoCount: number;
}

/** The undo history of one workspace; it starts empty with every new workspace. */
export function useHistory(): HistoryValue {
  const [history] = useState(() => new History());
  const s = useSyncExternalStore(history.subscribe, history.getSnapshot);
  return useMemo(
    () => ({
      push: history.push,
      during: history.during,
      undo: history.undo,
      redo: history.redo,
      canUndo: s.canUndo,
      canRedo: s.canRedo,
      undoCount: s.undoCount,
    }),
    [history, s],
  );
}
