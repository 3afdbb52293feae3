// The workspace's in-app clipboard: copy, paste and duplicate of parts of the map.
// It lives as long as the workspace view and never touches the system clipboard.

import { useCallback, useMemo, useRef, useState } from "react";
import { useLatest } from "../util/useLatest";
import {
  buildPayload,
  payloadHasItems,
  selectionCardIds,
  type ClipboardPayload,
  type FlagSets,
  type Graph,
  type SelectionIds,
} from "./payload";
import { handlePaste as paste, type PasteDeps } from "./paste";

export interface ClipboardInputs {
  graph: Graph;
  sets: FlagSets;
  selection: SelectionIds;
  paste: PasteDeps;
}

export function useClipboard(inputs: ClipboardInputs) {
  const latest = useLatest(inputs);
  const clipboardRef = useRef<ClipboardPayload | null>(null);
  const [hasItems, setHasItems] = useState(false);
  const report = (err: unknown) => console.error("Paste failed", err);

  const buildClipboardPayload = useCallback(
    (ids?: readonly string[]) => {
      const { graph, sets, selection } = latest.current;
      return buildPayload(graph, sets, ids ?? selectionCardIds(selection));
    },
    [latest],
  );
  const handlePaste = useCallback((payload: ClipboardPayload) => paste(latest.current.paste, payload), [latest]);

  return useMemo(
    () => ({
      clipboardRef,
      hasItems,
      buildClipboardPayload,
      handlePaste,
      /** The selection's payload becomes the clipboard's content; without one the old content stays. */
      copy: () => {
        const p = buildClipboardPayload();
        if (!p) return;
        clipboardRef.current = p;
        setHasItems(payloadHasItems(p));
      },
      paste: () => {
        const p = clipboardRef.current;
        if (payloadHasItems(p)) void handlePaste(p!).catch(report);
      },
      /** Copies the ids (else the selection) and pastes at once, leaving the clipboard alone. */
      duplicate: (ids?: readonly string[]) => {
        const p = buildClipboardPayload(ids);
        if (p) void handlePaste(p).catch(report);
      },
    }),
    [hasItems, buildClipboardPayload, handlePaste],
  );
}
