// A note's text area: commits 400 ms after the last change, and at once on leaving.

import { useEffect, useRef, useState } from "react";
import { keepScrollingWheel } from "./wheelPassThrough";

const COMMIT_DELAY_MS = 400;

export function NoteEditor({
  nodeId,
  text,
  commit,
  onLeave,
}: {
  nodeId: string;
  text: string;
  commit: (id: string, text: string) => void;
  onLeave: () => void;
}) {
  // The person's text from the moment the area takes the focus; the stored text until then.
  // The card keys the editor by node id and closes it when it loses the focus.
  const [draft, setDraft] = useState<string | null>(null);
  const value = draft ?? text;
  const area = useRef<HTMLTextAreaElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The text a running timer will commit; committed at once if the editor goes away first.
  const pending = useRef<string | null>(null);
  const commitRef = useRef(commit);
  useEffect(() => {
    commitRef.current = commit;
  });

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    pending.current = null;
  };
  useEffect(() => {
    const el = area.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
    const stopWheel = keepScrollingWheel(el);
    return () => {
      stopWheel();
      if (timer.current !== null) clearTimeout(timer.current);
      if (pending.current !== null) commitRef.current(nodeId, pending.current);
    };
  }, [nodeId]);

  return (
    <textarea
      ref={area}
      className="node-card__note-edit nodrag nopan"
      placeholder="Write a note…"
      value={value}
      onFocus={() => setDraft((d) => d ?? text)}
      onChange={(e) => {
        const value = e.target.value;
        setDraft(value);
        cancel();
        pending.current = value;
        timer.current = setTimeout(() => {
          timer.current = null;
          pending.current = null;
          commit(nodeId, value);
        }, COMMIT_DELAY_MS);
      }}
      onBlur={() => {
        cancel();
        commit(nodeId, value);
        onLeave();
      }}
      onDoubleClick={(e) => e.stopPropagation()}
    />
  );
}
