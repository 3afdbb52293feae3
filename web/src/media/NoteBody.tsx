// A note card's text: rendered or raw while reading, the editor while editing.

import { useEffect, useRef } from "react";
import { renderMarkdownBlocks } from "../markdown/markdown";
import { openExternalUrl } from "../shell/shell";
import { watchNoteDoubleClick } from "./noteClicks";
import { NoteEditor } from "./NoteEditor";
import { keepScrollingWheel } from "./wheelPassThrough";

const openLink = (url: string) =>
  void openExternalUrl(url).catch((err: unknown) => console.error("Opening the link failed:", err));

export function NoteBody({
  nodeId,
  text,
  markdown,
  editing,
  setEditing,
  commit,
  readOnly,
}: {
  nodeId: string;
  text: string | null;
  markdown: boolean;
  editing: boolean;
  setEditing: (editing: boolean) => void;
  commit: (id: string, text: string) => void;
  readOnly: boolean;
}) {
  const body = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = body.current;
    if (!el || editing) return;
    const stopWheel = keepScrollingWheel(el);
    const stopClicks = readOnly ? () => {} : watchNoteDoubleClick(el, () => setEditing(true));
    return () => {
      stopWheel();
      stopClicks();
    };
  }, [editing, readOnly, setEditing]);

  if (editing && !readOnly)
    return (
      <div className="node-card__note-body nodrag nopan">
        <NoteEditor key={nodeId} nodeId={nodeId} text={text ?? ""} commit={commit} onLeave={() => setEditing(false)} />
      </div>
    );
  const value = text ?? "";
  let shown;
  if (value.trim() === "") shown = <div className="node-card__note-empty">Write a note…</div>;
  else if (markdown)
    shown = <div className="node-card__note-rendered">{renderMarkdownBlocks(value, { onLink: openLink })}</div>;
  else shown = <div className="node-card__note-raw">{value}</div>;
  return (
    <div
      ref={body}
      className="node-card__note-body nodrag nopan"
      title="Double-click to edit"
      onDoubleClick={readOnly ? undefined : (e) => e.stopPropagation()}
    >
      {shown}
    </div>
  );
}
