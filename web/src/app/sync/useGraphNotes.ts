// The graph notes of the local active project, also in a guest workspace: loaded
// once, and saved 250 ms after the last edit, which marks the tab dirty at once.

import { useCallback, useEffect, useRef, useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import { useTimer } from "../../util/useTimer";

export const NOTES_SAVE_MS = 250;

export interface GraphNotes {
  text: string;
  change: (text: string) => void;
}

export function useGraphNotes(markDirty: () => void): GraphNotes {
  const [text, setText] = useState("");
  useEffect(() => {
    let live = true;
    nativeApi.getAppSetting("graph_notes").then(
      (stored) => live && stored && setText(stored),
      (err: unknown) => console.error("Loading the graph notes failed:", err),
    );
    return () => {
      live = false;
    };
  }, []);

  // A notes save still pending when the workspace goes away is dropped: the
  // native side has already switched to the next project.
  const pending = useRef("");
  const save = useTimer(NOTES_SAVE_MS, "trailing", () => {
    nativeApi.setAppSetting("graph_notes", pending.current).catch((err) => {
      console.error("Saving the graph notes failed:", err);
    });
  });
  const change = useCallback(
    (next: string) => {
      setText(next);
      pending.current = next;
      save();
      markDirty();
    },
    [save, markDirty],
  );
  return { text, change };
}
