// The canvas bookmarks of the active project, kept in its app setting
// "canvas_bookmarks" as compact JSON, so that they travel with the graph file.

import { useCallback, useEffect, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { CanvasBookmark } from "../bars/BookmarkBar";
import type { View } from "../store/workspaceStore";

/** The canvas's view as the workspace knows it, and the move to a stored one. */
export interface BookmarkView {
  getView: () => View;
  moveTo: (view: View) => void;
}

export const BOOKMARKS_KEY = "canvas_bookmarks";

export function serializeBookmarks(list: readonly CanvasBookmark[]): string {
  return JSON.stringify(list.map(({ id, name, x, y, zoom }) => ({ id, name, x, y, zoom })));
}

const isBookmark = (b: unknown): b is CanvasBookmark =>
  typeof b === "object" &&
  b !== null &&
  typeof (b as CanvasBookmark).id === "string" &&
  typeof (b as CanvasBookmark).name === "string" &&
  ["x", "y", "zoom"].every((k) => typeof (b as unknown as Record<string, unknown>)[k] === "number");

/** The stored list; anything that is not a list of bookmarks gives none, with a warning. */
export function parseBookmarks(text: string): CanvasBookmark[] {
  try {
    const list: unknown = JSON.parse(text);
    if (Array.isArray(list) && list.every(isBookmark)) return list;
  } catch {
    // reported below
  }
  console.warn("Failed to parse bookmarks");
  return [];
}

export function useBookmarks(markDirty: () => void, view: BookmarkView) {
  const [bookmarks, setBookmarks] = useState<CanvasBookmark[]>([]);

  useEffect(() => {
    let live = true;
    nativeApi.getAppSetting(BOOKMARKS_KEY).then(
      (text) => live && text && setBookmarks(parseBookmarks(text)),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  const saveBookmarks = useCallback(
    (list: CanvasBookmark[]) => {
      setBookmarks(list);
      nativeApi.setAppSetting(BOOKMARKS_KEY, serializeBookmarks(list)).catch(() => {});
      markDirty();
    },
    [markDirty],
  );

  return {
    bookmarks,
    saveBookmarks,
    handleSaveBookmark: (name: string) =>
      saveBookmarks([...bookmarks, { id: crypto.randomUUID(), name, ...view.getView() }]),
    handleDeleteBookmark: (id: string) => saveBookmarks(bookmarks.filter((b) => b.id !== id)),
    handleRestoreBookmark: (b: CanvasBookmark) => view.moveTo({ x: b.x, y: b.y, zoom: b.zoom }),
  };
}
