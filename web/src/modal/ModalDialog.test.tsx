import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ModalDialog } from "./ModalDialog";

describe("ModalDialog", () => {
  afterEach(cleanup);

  it("closes only the topmost dialog on Escape, and on a mouse-down on its own backdrop", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    const { rerender } = render(
      <>
        <ModalDialog title="Outer" onClose={outer}>
          <p>outer body</p>
        </ModalDialog>
        <ModalDialog title="Inner" size="sm" onClose={inner} />
      </>,
    );
    const dialogs = screen.getAllByRole("dialog");
    expect(dialogs.map((d) => [d.className, d.getAttribute("aria-modal")])).toEqual([
      ["modal-panel", "true"],
      ["modal-panel modal-panel--sm", "true"],
    ]);
    expect(screen.getByRole("heading", { level: 2, name: "Inner" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect([outer.mock.calls.length, inner.mock.calls.length]).toEqual([0, 1]);

    rerender(
      <ModalDialog title="Outer" onClose={outer}>
        <p>outer body</p>
      </ModalDialog>,
    );
    fireEvent.mouseDown(screen.getByText("outer body"));
    expect(outer).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.querySelector(".modal-backdrop")!);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(outer).toHaveBeenCalledTimes(3);
  });
});
