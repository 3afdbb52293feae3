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
  const [draft, setDraft] = useState(text);
  const [seen, setSeen] = useState({ nodeId, text });
  const [focused, setFocused] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The text a running timer will commit; committed at once if the editor goes away first.
  const pending = useRef<string | null>(null);
  const commitRef = useRef(commit);
  useEffect(() => {
    commitRef.current = commit;
  });

  // The working copy follows a new node, and a stored change while the area is not focused.
  if (seen.nodeId !== nodeId || seen.text !== text) {
    setSeen({ nodeId, text });
    if (seen.nodeId !== nodeId || !focused) setDraft(text);
  }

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
    // Mounted once per node: the card keys the editor by node id.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <textarea
      ref={area}
      className="node-card__note-edit nodrag nopan"
      placeholder="Write a note…"
      value={draft}
      onFocus={() => setFocused(true)}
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
        setFocused(false);
        cancel();
        commit(nodeId, draft);
        onLeave();
      }}
      onDoubleClick={(e) => e.stopPropagation()}
    />
  );
}
