import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { button, hasButton } from "../../test/buttons";
import { makeNode, makeRegion } from "../../test/memoryGraphApi";
import { RegionPanel, type RegionPanelProps } from "./RegionPanel";

afterEach(cleanup);

function setup(over: Partial<RegionPanelProps> = {}) {
  const props: RegionPanelProps = {
    nodes: [],
    onSave: vi.fn(async (_input: unknown) => {}),
    onDelete: vi.fn(async () => {}),
    onAutoFit: vi.fn(async () => {}),
    onClose: vi.fn(),
    ...over,
  };
  const view = render(<RegionPanel {...props} />);
  const title = view.container.querySelector("#region-title") as HTMLInputElement;
  const type = (text: string) => fireEvent.change(title, { target: { value: text } });
  const errors = () => Array.from(view.container.querySelectorAll(".form-error")).map((e) => e.textContent);
  const heading = () => view.container.querySelector(".detail-panel__title")?.textContent;
  return { ...view, props, title, type, errors, heading };
}

const region = makeRegion("r", { title: "Area", x: 100, y: 50, width: 400, height: 300, color: "#888888" });

describe("saving", () => {
  it.each<[string, Partial<RegionPanelProps>, object]>([
    ["add at the given position", { defaultPosition: { x: 7, y: 9 } }, { x: 7, y: 9, width: 320, height: 220 }],
    ["add without a position", {}, { x: 0, y: 0, width: 320, height: 220 }],
    ["edit keeps the rectangle", { region }, { id: "r", x: 100, y: 50, width: 400, height: 300 }],
  ])("%s", async (_name, over, rect) => {
    const { props, type, title } = setup(over);
    type("  North  ");
    await act(async () => fireEvent.keyDown(title, { key: "Enter" }));
    expect(props.onSave).toHaveBeenCalledWith({ title: "North", color: over.region ? "#888888" : null, ...rect });
  });

  it("a blank title is refused before anything is sent; a failure shows its text and allows a retry", async () => {
    const onSave = vi.fn().mockRejectedValueOnce(new Error("")).mockRejectedValueOnce("region is locked");
    const { type, errors } = setup({ onSave });
    type("   ");
    await act(async () => fireEvent.click(button("Add Node Region")));
    expect(errors()).toEqual(["Title is required"]);
    expect(onSave).not.toHaveBeenCalled();
    type("R");
    fireEvent.click(button("#7766aa"));
    await act(async () => fireEvent.click(button("Add Node Region")));
    expect(errors()).toEqual(["Save failed."]);
    await act(async () => fireEvent.click(button("Add Node Region")));
    expect(errors()).toEqual(["region is locked"]);
    expect(onSave).toHaveBeenLastCalledWith(expect.objectContaining({ title: "R", color: "#7766aa" }));
  });
});

describe("header, fit and read-only", () => {
  it.each([
    [undefined, "Add Node Region"],
    [region, "Area"],
    [{ ...region, title: "" }, "Edit Node Region"],
  ])("heads %# with its title", (r, text) => {
    expect(setup({ region: r }).heading()).toBe(text);
  });

  it("offers the fit only with member nodes, counting unsized nodes as 200 x 80 by their centre", () => {
    // Centres: (200, 90) inside; (500, 350) on the corner; (510, 90) just outside on the right.
    const inside = makeNode("in", { x: 100, y: 50 });
    const corner = makeNode("corner", { x: 400, y: 310 });
    const outside = makeNode("out", { x: 460, y: 40, width: 100, height: 100 });
    expect(setup({ region, nodes: [outside] }).container.textContent).not.toContain("Fit (");
    expect(hasButton(" Delete")).toBe(true);
    cleanup();
    const { props } = setup({ region, nodes: [inside, corner, outside] });
    fireEvent.click(button(" Fit (2)"));
    expect(props.onAutoFit).toHaveBeenCalledWith("r");
  });

  it("read-only shows its note and disables delete, fit and save", () => {
    const { container } = setup({ region, nodes: [makeNode("in", { x: 100, y: 50 })], readOnly: true });
    expect(container.querySelector(".panel-readonly-note")?.textContent).toBe(
      "View only — editing is disabled in this session.",
    );
    expect([" Delete", " Fit (1)", "Save Changes"].map((n) => button(n).disabled)).toEqual([true, true, true]);
  });
});
