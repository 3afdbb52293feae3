import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { EdgeParamDef, TesEdge } from "../../api/types";
import { SettingsProvider } from "../../settings/SettingsProvider";
import { button, buttonNames } from "../../test/buttons";
import { makeEdge, makeNode } from "../../test/memoryGraphApi";
import { edgeDef, edgeValue, option } from "../../test/presetFixtures";
import { ConnectionPanel, type ConnectionPanelProps } from "./ConnectionPanel";

afterEach(cleanup);

const defs: EdgeParamDef[] = [
  edgeDef("directed", "Directed", [], { paramType: "boolean", drivesArrow: true }),
  edgeDef("weight", "Weight", [], { paramType: "number", defaultValue: "1" }),
  edgeDef("kind", "Kind", [option("kind", "cause", "Cause", "#c83030"), option("kind", "link", "Link")], {
    paramType: "select_color",
  }),
  edgeDef("why", "Why", [], { paramType: "text" }),
];
const nodes = [makeNode("a", { title: "Alpha" }), makeNode("b", { title: "Beta" })];

function setup(edge: TesEdge, over: Partial<ConnectionPanelProps> = {}) {
  const onSave = vi.fn(async (_input: unknown) => {});
  const props: ConnectionPanelProps = {
    edge,
    nodes,
    edges: [edge],
    onSave,
    onDelete: vi.fn(async () => {}),
    onFlipEdge: vi.fn(async () => {}),
    onSelectNode: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  const tree = (p: ConnectionPanelProps) => (
    <SettingsProvider seed={{ presetName: "P", paramDefs: [], edgeParamDefs: defs }}>
      <ConnectionPanel {...p} />
    </SettingsProvider>
  );
  const view = render(tree(props));
  const rerender = (next: Partial<ConnectionPanelProps>) => view.rerender(tree({ ...props, ...next }));
  const shown = () =>
    Array.from(view.container.querySelectorAll(".form-group--param .form-group__header > label")).map(
      (l) => l.textContent,
    );
  const control = (id: string) => view.container.querySelector("#edge-param-" + id) as HTMLInputElement;
  const arrow = () => view.container.querySelector(".edge-arrow")?.textContent;
  const error = () => view.container.querySelector(".form-error")?.textContent;
  const save = async () => {
    await act(async () => fireEvent.click(button("Save Changes")));
    return onSave.mock.calls.at(-1)?.[0] as Record<string, unknown>;
  };
  const removeOf = (label: string) =>
    Array.from(view.container.querySelectorAll(".form-group--param"))
      .find((g) => g.querySelector("label")?.textContent === label)!
      .querySelector('[title="Remove field"]') as HTMLButtonElement;
  return { ...view, props, onSave, rerender, shown, control, arrow, error, save, removeOf };
}

describe("fields and saving", () => {
  it("shows enabled, set or defaulted definitions; saves every one, enabled exactly when shown", async () => {
    const edge = makeEdge("e", "a", "b", {
      color: "#3d9e5f",
      paramValues: [edgeValue("e", "kind", "cause", false), edgeValue("e", "why", null, false)],
    });
    const { shown, save, container } = setup(edge);
    expect(shown()).toEqual(["Weight", "Kind"]);
    expect(container.querySelector(".select-color-dot")).not.toBeNull();
    expect(await save()).toEqual({
      id: "e",
      paramValues: [
        { paramDefId: "directed", value: null, isEnabled: false },
        { paramDefId: "weight", value: "1", isEnabled: true },
        { paramDefId: "kind", value: "cause", isEnabled: true },
        { paramDefId: "why", value: null, isEnabled: false },
      ],
      label: null,
      color: "#3d9e5f",
    });
  });

  it("a removed field keeps its last value, disabled; an emptied one is null; a picked one is enabled", async () => {
    const edge = makeEdge("e", "a", "b", { paramValues: [edgeValue("e", "why", "because")] });
    const { shown, save, removeOf, control, container } = setup(edge);
    fireEvent.change(control("weight"), { target: { value: "" } });
    fireEvent.click(removeOf("Why"));
    fireEvent.click(button(" Add field"));
    const picker = container.querySelector(".panel-field-picker")!;
    expect(Array.from(picker.querySelectorAll(".param-type-badge")).map((b) => b.textContent)).toEqual([
      "boolean",
      "select_color",
      "text",
    ]);
    fireEvent.click(button("Directedboolean"));
    expect(container.querySelector(".panel-field-picker")).toBeNull();
    expect(shown()).toEqual(["Directed", "Weight"]);
    const sent = await save();
    expect(sent.paramValues).toEqual([
      { paramDefId: "directed", value: null, isEnabled: true },
      { paramDefId: "weight", value: null, isEnabled: true },
      { paramDefId: "kind", value: null, isEnabled: false },
      { paramDefId: "why", value: "because", isEnabled: false },
    ]);
  });

  it("sends the label the store holds at save time, and keeps edits across a new record of the edge", async () => {
    const edge = makeEdge("e", "a", "b", { label: "old" });
    const { rerender, save, control } = setup(edge);
    fireEvent.change(control("weight"), { target: { value: "4" } });
    fireEvent.click(button("#c83030"));
    rerender({ edges: [{ ...edge, label: "typed on the canvas" }], edge: { ...edge, label: "saved" } });
    expect(await save()).toMatchObject({ label: "typed on the canvas", color: "#c83030" });
    expect(control("weight").value).toBe("4");
    rerender({ edge: makeEdge("f", "b", "a") });
    expect(control("weight").value).toBe("1");
  });

  it.each([
    ["Save Changes", "onSave", new Error(""), "Save failed. Please try again."],
    ["Save Changes", "onSave", "disk full", "disk full"],
    [" Delete", "onDelete", new Error(""), "Delete failed. Please try again."],
    [" Delete", "onDelete", new Error("locked"), "locked"],
  ] as const)("%s refused (%s) shows one error and can be retried", async (name, callback, failure, text) => {
    const failing = vi.fn(async () => {
      throw failure;
    });
    const { error } = setup(makeEdge("e", "a", "b"), { [callback]: failing });
    await act(async () => fireEvent.click(button(name)));
    await act(async () => fireEvent.click(button(name)));
    expect(failing).toHaveBeenCalledTimes(2);
    expect(error()).toBe(text);
  });
});

describe("end points and arrow", () => {
  it("opens a listed end point; a missing one shows its id on a disabled button; flip sends the id", () => {
    const { props, container } = setup(makeEdge("e", "a", "gone"));
    const ends = Array.from(container.querySelectorAll(".edge-node-label--btn")) as HTMLButtonElement[];
    expect(ends.map((b) => [b.textContent, b.title, b.disabled])).toEqual([
      ["Alpha", "Open: Alpha", false],
      ["gone", "", true],
    ]);
    fireEvent.click(ends[0]);
    expect(props.onSelectNode).toHaveBeenCalledWith(nodes[0]);
    fireEvent.click(button("Flip direction"));
    expect(props.onFlipEdge).toHaveBeenCalledWith("e");
  });

  it('shows "↔" while the arrow driver holds "false" and "→" as soon as it is ticked', () => {
    const { arrow, control } = setup(makeEdge("e", "a", "b", { paramValues: [edgeValue("e", "directed", "false")] }));
    expect(arrow()).toBe("↔");
    expect(control("directed").parentElement?.textContent).toBe("No");
    fireEvent.click(control("directed"));
    expect(arrow()).toBe("→");
    expect(control("directed").parentElement?.textContent).toBe("Yes");
  });

  it("read-only: the note, and only the end points and close stay usable", () => {
    const { container } = setup(makeEdge("e", "a", "b"), { readOnly: true });
    expect(container.querySelector(".panel-readonly-note")?.textContent).toBe(
      "View only — editing is disabled. You can still jump to the connected nodes.",
    );
    expect(container.querySelector(".detail-panel--readonly")).not.toBeNull();
    expect(button(" Delete").disabled && button("Save Changes").disabled).toBe(true);
    expect(buttonNames(container.querySelector(".edge-nodes")!)).toContain("Alpha");
    expect((container.querySelector(".edge-node-label--btn") as HTMLButtonElement).className).toContain("nav-allowed");
  });
});
