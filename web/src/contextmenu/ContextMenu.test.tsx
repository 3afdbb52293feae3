import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenu } from "./ContextMenu";
import { SEP } from "./menuEntries";

afterEach(cleanup);

describe("ContextMenu", () => {
  function open() {
    const run = vi.fn();
    const onClose = vi.fn();
    render(
      <ContextMenu
        x={700}
        y={580}
        entries={[{ label: "Lock Region", note: "expands first", run }, SEP, { label: "Delete", danger: true, run }]}
        onClose={onClose}
      />,
    );
    return { run, onClose };
  }

  it("sits at the pointer unadjusted, runs an entry and then closes", () => {
    const { run, onClose } = open();
    const menu = document.querySelector<HTMLElement>(".canvas-context-menu")!;
    expect([menu.style.left, menu.style.top]).toEqual(["700px", "580px"]);
    expect(document.querySelector(".context-menu-item--danger")?.textContent).toBe("Delete");
    expect(document.querySelector(".context-menu-item__note")?.textContent).toBe("expands first");
    fireEvent.click(screen.getByText("Lock Region"));
    expect(run).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on a click on its layer; right-clicks on the layer or the menu open nothing", () => {
    const { run, onClose } = open();
    const layer = document.querySelector(".context-menu-overlay")!;
    for (const el of [layer, document.querySelector(".canvas-context-menu")!]) {
      const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      el.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
    fireEvent.click(layer);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(run).not.toHaveBeenCalled();
  });
});
