import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MenuBar, type Menu } from "./MenuBar";

afterEach(cleanup);

function setup() {
  const save = vi.fn();
  const menus: Menu[] = [
    {
      label: "File",
      items: [
        { label: "Save", shortcut: "Ctrl+S", action: save },
        { sep: true },
        { label: "Export", disabled: true, action: vi.fn() },
        { label: "Later" },
      ],
    },
    { label: "Edit", items: [{ label: "Undo", action: vi.fn() }] },
  ];
  render(
    <div>
      <MenuBar menus={menus} quickActions={<button>Timeline</button>} stat="5 nodes" />
      <p>outside</p>
    </div>,
  );
  return { save };
}

const openMenus = () =>
  Array.from(document.querySelectorAll(".menubar__menu--open")).map((m) => m.firstChild?.textContent);

describe("MenuBar", () => {
  it("opens on press, toggles closed, and switches menus on hover only while one is open", () => {
    setup();
    fireEvent.mouseEnter(screen.getByText("Edit"));
    expect(openMenus()).toEqual([]);
    fireEvent.mouseDown(screen.getByText("File"));
    expect(openMenus()).toEqual(["File"]);
    expect(document.querySelectorAll(".menu-dropdown__sep")).toHaveLength(1);
    expect(screen.getByText("Ctrl+S").className).toBe("menu-dropdown__shortcut");
    fireEvent.mouseEnter(screen.getByText("Edit"));
    expect(openMenus()).toEqual(["Edit"]);
    fireEvent.mouseDown(screen.getByText("Edit"));
    expect(openMenus()).toEqual([]);
  });

  it("a press on an open menu's title closes it, also one opened by hover that has not been drawn yet", () => {
    setup();
    fireEvent.mouseDown(screen.getByText("File"));
    // The hover and the press reach the bar before it is drawn again.
    act(() => {
      fireEvent.mouseEnter(screen.getByText("Edit"));
      fireEvent.mouseDown(screen.getByText("Edit"));
    });
    expect(openMenus()).toEqual([]);
    act(() => {
      fireEvent.mouseDown(screen.getByText("Edit"));
      fireEvent.mouseDown(screen.getByText("Edit"));
    });
    expect(openMenus()).toEqual([]);
  });

  it("disables rows without an action or marked disabled; pressing them keeps the menu open", () => {
    setup();
    fireEvent.mouseDown(screen.getByText("File"));
    const row = (label: string) => screen.getByText(label).closest("button")!;
    expect(row("Later").disabled).toBe(true);
    expect(row("Export").disabled).toBe(true);
    expect(row("Save").disabled).toBe(false);
    fireEvent.mouseDown(row("Later"));
    fireEvent.mouseDown(row("Export"));
    fireEvent.mouseDown(document.querySelector(".menu-dropdown")!);
    expect(openMenus()).toEqual(["File"]);
  });

  it("runs an enabled row's action and closes", () => {
    const { save } = setup();
    fireEvent.mouseDown(screen.getByText("File"));
    fireEvent.mouseDown(screen.getByText("Save"));
    expect(save).toHaveBeenCalledTimes(1);
    expect(openMenus()).toEqual([]);
  });

  it("closes on a press outside the bar and on Escape", () => {
    setup();
    fireEvent.mouseDown(screen.getByText("File"));
    fireEvent.mouseDown(screen.getByText("outside"));
    expect(openMenus()).toEqual([]);
    fireEvent.mouseDown(screen.getByText("File"));
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(openMenus()).toEqual([]);
  });

  it("shows the quick actions behind a separator and the statistic", () => {
    setup();
    expect(document.querySelector(".menubar__sep + button")?.textContent).toBe("Timeline");
    expect(document.querySelector(".menubar__stat")?.textContent).toBe("5 nodes");
  });
});
