// The active tab's canvas bookmarks as chips, with previous and next buttons
// and a row that names a new bookmark of the current viewport.

import { useState } from "react";
import { BookmarkIcon, ChevronLeftIcon, ChevronRightIcon, CloseIcon, PlusIcon } from "../icons/icons";

export interface CanvasBookmark {
  id: string;
  name: string;
  x: number;
  y: number;
  zoom: number;
}

export interface BookmarkBarProps {
  bookmarks: CanvasBookmark[];
  onRestore: (bookmark: CanvasBookmark) => void;
  onSave: (name: string) => void;
  onDelete: (id: string) => void;
}

/** The name a new bookmark is saved under: the trimmed input, or "View " and the next number. */
export function bookmarkName(input: string, count: number): string {
  const name = input.trim();
  return name !== "" ? name : `View ${count + 1}`;
}

export function BookmarkBar({ bookmarks, onRestore, onSave, onDelete }: BookmarkBarProps) {
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState("");
  // The current bookmark is kept by id, so that the list changing under it
  // (a deletion, an undo) never leaves it pointing past the end.
  const [currentId, setCurrentId] = useState<string | null>(null);
  const n = bookmarks.length;
  const found = bookmarks.findIndex((b) => b.id === currentId);
  const current = found < 0 ? null : found;

  const goTo = (index: number) => {
    const bookmark = bookmarks[index];
    setCurrentId(bookmark.id);
    onRestore(bookmark);
  };

  const closeRow = () => {
    setName("");
    setAdding(false);
  };

  const save = () => {
    onSave(bookmarkName(name, n));
    closeRow();
  };

  return (
    <div className="bookmark-bar">
      <span className="bookmark-bar__label">
        <BookmarkIcon size={11} />
        Bookmarks
      </span>
      {n > 1 && (
        <button
          type="button"
          className="bookmark-bar__nav"
          title="Previous bookmark"
          aria-label="Previous bookmark"
          onClick={() => goTo(current === null ? n - 1 : (current - 1 + n) % n)}
        >
          <ChevronLeftIcon size={11} />
        </button>
      )}
      {bookmarks.map((bookmark, index) => (
        <span key={bookmark.id} className={index === current ? "bookmark-chip bookmark-chip--active" : "bookmark-chip"}>
          <button
            type="button"
            className="bookmark-chip__name"
            title={`Jump to "${bookmark.name}"`}
            onClick={() => goTo(index)}
          >
            {bookmark.name}
          </button>
          <button
            type="button"
            className="bookmark-chip__del"
            title="Delete bookmark"
            aria-label="Delete bookmark"
            onClick={() => {
              if (index === current) setCurrentId(null);
              onDelete(bookmark.id);
            }}
          >
            <CloseIcon size={9} />
          </button>
        </span>
      ))}
      {n > 1 && (
        <button
          type="button"
          className="bookmark-bar__nav"
          title="Next bookmark"
          aria-label="Next bookmark"
          onClick={() => goTo(current === null ? 0 : (current + 1) % n)}
        >
          <ChevronRightIcon size={11} />
        </button>
      )}
      {adding ? (
        <span className="bookmark-add-row">
          <input
            className="bookmark-add-input"
            autoFocus
            placeholder="Bookmark name…"
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") save();
              else if (event.key === "Escape") closeRow();
            }}
          />
          <button type="button" onClick={save}>
            Save
          </button>
          <button type="button" title="Cancel" aria-label="Cancel" onClick={closeRow}>
            <CloseIcon size={9} />
          </button>
        </span>
      ) : (
        <button
          type="button"
          className="bookmark-bar__add"
          title="Save current viewport as bookmark (Ctrl+B)"
          aria-label="Save current viewport as bookmark (Ctrl+B)"
          onClick={() => setAdding(true)}
        >
          <PlusIcon size={11} />
        </button>
      )}
    </div>
  );
}
