import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { button, buttonNames, hasButton } from "../test/buttons";
import { BookmarkBar, type CanvasBookmark } from "./BookmarkBar";

afterEach(cleanup);

const mark = (id: string): CanvasBookmark => ({ id, name: `B${id}`, x: 0, y: 0, zoom: 1 });

function setup(bookmarks: CanvasBookmark[]) {
  const props = { onRestore: vi.fn(), onSave: vi.fn(), onDelete: vi.fn() };
  const view = render(<BookmarkBar bookmarks={bookmarks} {...props} />);
  const rerender = (next: CanvasBookmark[]) => view.rerender(<BookmarkBar bookmarks={next} {...props} />);
  return { ...props, rerender };
}

const restored = (fn: ReturnType<typeof vi.fn>) => fn.mock.calls.map(([b]) => (b as CanvasBookmark).id);
const active = () => document.querySelector(".bookmark-chip--active")?.textContent ?? null;
const press = (name: string) => fireEvent.click(button(name));

describe("BookmarkBar", () => {
  it("shows only the label and the add button without bookmarks, and no navigation with one", () => {
    const { rerender } = setup([]);
    expect(buttonNames()).toEqual(["Save current viewport as bookmark (Ctrl+B)"]);
    expect(document.querySelector(".bookmark-bar__label")?.textContent).toBe("Bookmarks");
    rerender([mark("1")]);
    expect(hasButton("Next bookmark")).toBe(false);
    expect(hasButton("Previous bookmark")).toBe(false);
  });

  it("goes to the first on the first Next and to the last on the first Previous, wrapping", () => {
    const next = setup([mark("1"), mark("2"), mark("3")]);
    press("Next bookmark");
    press("Next bookmark");
    press("Next bookmark");
    press("Next bookmark");
    expect(restored(next.onRestore)).toEqual(["1", "2", "3", "1"]);
    expect(active()).toBe("B1");
    cleanup();
    const prev = setup([mark("1"), mark("2"), mark("3")]);
    press("Previous bookmark");
    press("Previous bookmark");
    fireEvent.click(screen.getByTitle('Jump to "B1"'));
    press("Previous bookmark");
    expect(restored(prev.onRestore)).toEqual(["3", "2", "1", "3"]);
  });

  it("deleting the current bookmark leaves none current", () => {
    const bar = setup([mark("1"), mark("2"), mark("3")]);
    fireEvent.click(screen.getByTitle('Jump to "B2"'));
    expect(active()).toBe("B2");
    fireEvent.click(screen.getAllByTitle("Delete bookmark")[1]);
    expect(bar.onDelete).toHaveBeenCalledWith("2");
    bar.rerender([mark("1"), mark("3")]);
    expect(active()).toBeNull();
    press("Next bookmark");
    expect(restored(bar.onRestore)).toEqual(["2", "1"]);
  });

  it("keeps the current bookmark when the list shrinks under it", () => {
    const bar = setup([mark("1"), mark("2"), mark("3")]);
    fireEvent.click(screen.getByTitle('Jump to "B3"'));
    bar.rerender([mark("2"), mark("3")]);
    expect(active()).toBe("B3");
    bar.rerender([mark("1")]);
    bar.rerender([mark("1"), mark("2")]);
    press("Previous bookmark");
    expect(restored(bar.onRestore)).toEqual(["3", "2"]);
  });

  it.each([
    ["", "View 3"],
    ["   ", "View 3"],
    ["  Overview ", "Overview"],
  ])("saves %j as %j with two bookmarks, then empties and closes the row", (typed, saved) => {
    const bar = setup([mark("1"), mark("2")]);
    press("Save current viewport as bookmark (Ctrl+B)");
    const input = screen.getByPlaceholderText("Bookmark name…");
    expect(document.activeElement).toBe(input);
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(bar.onSave).toHaveBeenCalledWith(saved);
    expect(screen.queryByPlaceholderText("Bookmark name…")).toBeNull();
    press("Save current viewport as bookmark (Ctrl+B)");
    expect((screen.getByPlaceholderText("Bookmark name…") as HTMLInputElement).value).toBe("");
  });

  it("cancels with Escape or the cancel button, saving nothing", () => {
    const bar = setup([]);
    press("Save current viewport as bookmark (Ctrl+B)");
    fireEvent.change(screen.getByPlaceholderText("Bookmark name…"), { target: { value: "x" } });
    fireEvent.keyDown(screen.getByPlaceholderText("Bookmark name…"), { key: "Escape" });
    press("Save current viewport as bookmark (Ctrl+B)");
    expect((screen.getByPlaceholderText("Bookmark name…") as HTMLInputElement).value).toBe("");
    press("Cancel");
    expect(screen.queryByPlaceholderText("Bookmark name…")).toBeNull();
    press("Save current viewport as bookmark (Ctrl+B)");
    press("Save");
    expect(bar.onSave).toHaveBeenCalledWith("View 1");
    expect(bar.onSave).toHaveBeenCalledTimes(1);
  });
});
