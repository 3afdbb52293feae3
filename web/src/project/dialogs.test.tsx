import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { NewProjectDialog } from "./NewProjectDialog";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";

describe("project dialogs", () => {
  afterEach(cleanup);

  it.each([
    ["  Flows  ", "Flows"],
    ["   ", "Untitled Project"],
  ])("a new project named %j is created as %j from the first template", (typed, name) => {
    const onCreate = vi.fn();
    render(<NewProjectDialog onCreate={onCreate} onCancel={() => {}} />);
    const input = screen.getByPlaceholderText("Untitled Project");
    expect(document.activeElement).toBe(input);
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.submit(input.closest("form")!);
    expect(onCreate).toHaveBeenCalledWith(name, "00000000-0000-0000-0000-000000000005");
  });

  it.each([
    [
      null,
      "“Draft” has never been saved to a file. If you close it now, its contents will be permanently lost.",
      "Save As…",
    ],
    [
      "/p/d.tessarin",
      "“Draft” has unsaved changes that aren’t in its file yet. Closing without saving will discard them.",
      "Save",
    ],
  ])("closing a tab saved at %j asks so", (savePath, text, primary) => {
    render(
      <UnsavedChangesDialog
        tab={{ name: "Draft", savePath }}
        busy={false}
        onSave={() => {}}
        onDiscard={() => {}}
        onCancel={() => {}}
      />,
    );
    expect(screen.getByRole("dialog").querySelector("p")?.textContent).toBe(text);
    expect([...document.querySelectorAll(".modal-footer button")].map((b) => b.textContent)).toEqual([
      "Don’t Save",
      "Cancel",
      primary,
    ]);
  });

  it.each([
    [{ index: 1, total: 3 }, "Project 2 of 3"],
    [{ index: 0, total: 1 }, null],
  ])("quitting with progress %j shows the line %j", (progress, line) => {
    render(
      <UnsavedChangesDialog
        tab={{ name: "Draft", savePath: null }}
        quitting
        progress={progress}
        busy={false}
        onSave={() => {}}
        onDiscard={() => {}}
        onCancel={() => {}}
      />,
    );
    const dialog = screen.getByRole("dialog");
    expect(dialog.querySelector("h2")?.textContent).toBe("Save before quitting?");
    expect(dialog.querySelector("p b")?.textContent ?? null).toBe(line);
    expect([...dialog.querySelectorAll("p")].at(-1)?.textContent).toBe(
      "“Draft” has unsaved changes that aren’t in its file yet. Save them before quitting? (This project has never been saved to a file.)",
    );
  });

  it("while busy its buttons and Escape do nothing", () => {
    const onCancel = vi.fn();
    render(
      <UnsavedChangesDialog
        tab={{ name: "D", savePath: null }}
        busy
        onSave={() => {}}
        onDiscard={() => {}}
        onCancel={onCancel}
      />,
    );
    expect([...document.querySelectorAll(".modal-footer button")].every((b) => (b as HTMLButtonElement).disabled)).toBe(
      true,
    );
    expect(screen.getByText("Saving…", { exact: false })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onCancel).not.toHaveBeenCalled();
  });
});
