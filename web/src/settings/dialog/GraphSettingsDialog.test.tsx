import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import type { GraphExportSettings, GraphSettings, Preset } from "../../api/types";
import { button, buttonNames, hasButton } from "../../test/buttons";
import { installBridge, type FakeBridge, type Responder } from "../../test/fakeBridge";
import { edgeDef, nodeDef, option } from "../../test/presetFixtures";
import { SettingsProvider } from "../SettingsProvider";
import { GraphSettingsDialog, type SettingsTab } from "./GraphSettingsDialog";

const BUILTIN = "00000000-0000-0000-0000-000000000001";
const preset = (id: string, name: string, isBuiltin: boolean): Preset => ({
  id,
  name,
  isBuiltin,
  createdAt: "2026-01-01T00:00:00Z",
});

function projectSettings(active: string): GraphSettings {
  return {
    activePresetId: active,
    presets: [preset(BUILTIN, "Macro", true), preset("mine", "Mine", false), preset("other", "Other", false)],
    paramDefs: [
      nodeDef("impact", "Impact", [option("impact", "high", "High", "#c83030")], { paramType: "select_color" }),
      nodeDef("note", "Note", [], { paramType: "text", defaultValue: "tbd", showOnCardDefault: false }),
    ],
    edgeParamDefs: [edgeDef("kind", "Kind", [])],
  };
}

let bridge: FakeBridge;
afterEach(() => {
  cleanup();
  bridge.uninstall();
});

/** The native side with the given settings; `answer` takes the other commands first. */
function native(settings: GraphSettings, answer: Responder = () => null) {
  bridge = installBridge((cmd, args) => {
    if (cmd === "get_graph_settings") return settings;
    if (cmd === "get_app_setting") return null;
    if (cmd === "get_display_name") return "";
    return answer(cmd, args);
  });
}

function open(tab: SettingsTab, nodeCount = 0, seed?: GraphExportSettings) {
  return render(
    <SettingsProvider seed={seed}>
      <GraphSettingsDialog nodeCount={nodeCount} initialTab={tab} onClose={() => {}} />
    </SettingsProvider>,
  );
}

const commands = () => bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith("get_"));
const loads = () => bridge.calls.filter((c) => c.cmd === "get_graph_settings").length;
const type = (el: Element, value: string) => fireEvent.change(el, { target: { value } });
const input = (placeholder: string) => document.querySelector(`input[placeholder="${placeholder}"]`)!;

describe("GraphSettingsDialog frame", () => {
  it("shows a refused command's text as is, without a reload, and frees the buttons", async () => {
    let refuse: (reason: string) => void = () => {};
    native(projectSettings("mine"), (cmd) => {
      if (cmd === "create_preset") return new Promise((_, reject) => (refuse = reject));
    });
    const { container } = open("presets");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    type(input("New preset name…"), "  Mine  ");
    fireEvent.click(button(" Add Preset"));
    expect(bridge.calls.at(-1)).toEqual({ cmd: "create_preset", args: { input: { name: "Mine" } } });
    expect(button("Rename", container.querySelectorAll(".settings-row")[1]).disabled).toBe(false);
    expect(button("Activate", container.querySelectorAll(".settings-row")[0]).disabled).toBe(true);
    const before = loads();
    await act(async () => refuse("preset name already in use: Mine"));
    expect(container.querySelector(".modal-error")?.textContent).toBe("preset name already in use: Mine");
    expect(loads()).toBe(before);
    expect(button("Activate", container.querySelectorAll(".settings-row")[0]).disabled).toBe(false);
    fireEvent.click(button("Node Fields"));
    expect(container.querySelector(".modal-error")).toBeNull();
  });

  it("reloads after a command and ends the mode either way", async () => {
    native(projectSettings("mine"), (cmd) => {
      if (cmd === "rename_preset") throw "rename refused";
    });
    const { container } = open("presets");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    const row = () => container.querySelectorAll(".settings-row")[2];
    fireEvent.click(button("Duplicate", row()));
    const field = row().querySelector("input")!;
    expect(field.value).toBe("Other (copy)");
    const before = loads();
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    expect(bridge.calls.find((c) => c.cmd === "duplicate_preset")?.args).toEqual({
      input: { id: "other", newName: "Other (copy)" },
    });
    expect(loads()).toBe(before + 1);
    expect(row().querySelector("input")).toBeNull();

    fireEvent.click(button("Rename", row()));
    await act(async () => fireEvent.click(button("Confirm", row())));
    expect(container.querySelector(".modal-error")?.textContent).toBe("rename refused");
    expect(row().querySelector("input")).toBeNull();
  });

  it("keeps blank names from every add and confirm, by button and by Enter", async () => {
    native(projectSettings("mine"));
    const { container } = open("presets");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    type(input("New preset name…"), "   ");
    expect(button(" Add Preset").disabled).toBe(true);
    fireEvent.keyDown(input("New preset name…"), { key: "Enter" });
    const row = container.querySelectorAll(".settings-row")[1];
    fireEvent.click(button("Rename", row));
    type(row.querySelector("input")!, "  ");
    expect(button("Confirm", row).disabled).toBe(true);
    fireEvent.keyDown(row.querySelector("input")!, { key: "Enter" });

    fireEvent.click(button("Node Fields"));
    type(input("Field name…"), " ");
    expect(button(" Add Field").disabled).toBe(true);
    fireEvent.keyDown(input("Field name…"), { key: "Enter" });
    fireEvent.click(button("Options", container.querySelector(".settings-param-block")!));
    type(input("New option…"), "  ");
    expect(button(" Add").disabled).toBe(true);
    fireEvent.keyDown(input("New option…"), { key: "Enter" });
    expect(commands()).toEqual([]);
  });

  it("locks Activate on a graph with nodes, while the fields tabs' drop-down still switches", async () => {
    native(projectSettings("mine"));
    const { container } = open("presets", 3);
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    const rows = [...container.querySelectorAll(".settings-row")];
    expect(rows.map((r) => buttonNames(r))).toEqual([
      ["Activate", "Rename", "Duplicate"],
      ["Rename", "Duplicate"],
      ["Activate", "Rename", "Duplicate", "Delete"],
    ]);
    expect(rows[1].querySelector(".settings-badge--active")?.textContent).toBe("Active");
    expect(button("Activate", rows[0]).disabled).toBe(true);
    expect(button("Activate", rows[0]).title).toBe("Presets can only be switched on an empty graph");
    expect(container.querySelector(".settings-row__desc")?.textContent).toMatch(/^For macro traders/);

    fireEvent.click(button("Edge Fields"));
    const select = container.querySelector(".settings-preset-selector__select") as HTMLSelectElement;
    expect(select.disabled).toBe(false);
    await act(async () => fireEvent.change(select, { target: { value: BUILTIN } }));
    expect(bridge.calls.find((c) => c.cmd === "set_active_preset")?.args).toEqual({ id: BUILTIN });
  });
});

describe("field tabs", () => {
  it("sends what the add rows hold, flags cleared by type changes", async () => {
    native(projectSettings("mine"));
    const { container } = open("fields");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    const add = () => container.querySelector(".settings-param-add")!;
    const typeSelect = () => add().querySelector("select")!;
    const box = (label: string) =>
      [...add().querySelectorAll("label")].find((l) => l.textContent === label)?.querySelector("input") ?? null;
    type(input("Field name…"), "Impact2");
    type(typeSelect(), "select_color");
    fireEvent.click(box("Drives node color")!);
    type(typeSelect(), "text");
    expect(box("Drives node color")).toBeNull();
    type(input("Default value (optional)"), "x");
    type(typeSelect(), "select_color");
    expect(box("Drives node color")!.checked).toBe(false);
    await act(async () => fireEvent.click(button(" Add Field")));
    expect(bridge.calls.find((c) => c.cmd === "create_node_param_def")?.args).toEqual({
      input: {
        presetId: "mine",
        displayName: "Impact2",
        paramType: "select_color",
        defaultValue: "x",
        drivesColor: false,
        showOnCardDefault: false,
      },
    });
    expect((input("Field name…") as HTMLInputElement).value).toBe("");

    fireEvent.click(button("Edge Fields"));
    type(input("Field name…"), "Flow");
    type(typeSelect(), "boolean");
    fireEvent.click(box("Drives arrow")!);
    type(typeSelect(), "number");
    expect(box("Drives arrow")).toBeNull();
    expect(box("Drives width")!.checked).toBe(false);
    fireEvent.click(box("Drives width")!);
    type(typeSelect(), "boolean");
    expect(box("Drives arrow")!.checked).toBe(false);
    fireEvent.click(box("Drives arrow")!);
    await act(async () => fireEvent.click(button(" Add Field")));
    expect(bridge.calls.find((c) => c.cmd === "create_edge_param_def")?.args).toEqual({
      input: {
        presetId: "mine",
        displayName: "Flow",
        paramType: "boolean",
        defaultValue: null,
        drivesArrow: true,
        drivesStyle: false,
        drivesColor: false,
        drivesWidth: false,
      },
    });
  });

  it("keeps a text default through an edit to select; Enter does nothing, Escape ends", async () => {
    native(projectSettings("mine"));
    const { container } = open("fields");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    const block = () => container.querySelectorAll(".settings-param-block")[1];
    expect([...block().querySelectorAll(".settings-row__hint")].map((h) => h.textContent)).toEqual(["default: tbd"]);
    fireEvent.click(button("Edit", block()));
    const name = block().querySelector('input[placeholder="Display name"]')!;
    fireEvent.keyDown(name, { key: "Enter" });
    fireEvent.keyDown(name, { key: "Escape" });
    expect(block().querySelector(".settings-param-edit")).toBeNull();
    fireEvent.click(button("Edit", block()));
    type(block().querySelector(".settings-param-edit select")!, "select");
    expect(block().querySelector('input[placeholder="Default value (optional)"]')).toBeNull();
    await act(async () => fireEvent.click(button(" Save", block())));
    expect(commands()).toEqual(["update_node_param_def"]);
    expect(bridge.calls.find((c) => c.cmd === "update_node_param_def")?.args).toEqual({
      input: { id: "note", displayName: "Note", paramType: "select", defaultValue: "tbd", showOnCardDefault: false },
    });
  });

  it("shows a built-in active preset's options without edit, delete or add, its fields still editable", async () => {
    for (const active of [BUILTIN, "mine"]) {
      native(projectSettings(active));
      const { container, unmount } = open("fields");
      await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
      const block = container.querySelector(".settings-param-block")!;
      expect(block.querySelector(".param-type-badge")?.textContent).toBe("Color Select");
      expect([...block.querySelectorAll(".settings-row__hint")].map((h) => h.textContent)).toEqual(["1 options"]);
      expect(hasButton("Edit", block) && hasButton("Delete", block)).toBe(true);
      fireEvent.click(button("Options", block));
      const list = block.querySelector(".settings-sub-list")!;
      expect(list.querySelector(".settings-sub-row__label")?.textContent).toBe("High");
      expect(list.querySelector(".settings-row__hint")?.textContent).toBe("high");
      const controls = hasButton("Edit option", list) || hasButton("Delete", list) || hasButton(" Add", list);
      expect(controls).toBe(active !== BUILTIN);
      unmount();
      bridge.uninstall();
    }
  });

  it("edits an option with the 16-colour palette and adds one with the first colour", async () => {
    native(projectSettings("mine"));
    const { container } = open("fields");
    await waitFor(() => expect(container.querySelector(".settings-list")).not.toBeNull());
    fireEvent.click(button("Options"));
    const list = container.querySelector(".settings-sub-list")!;
    const adder = list.querySelector(".settings-add-row")!;
    expect(adder.className).toContain("settings-add-row--with-color");
    const swatches = adder.querySelectorAll(".color-swatch");
    expect(swatches).toHaveLength(16);
    expect(swatches[0].className).toContain("color-swatch--active");
    expect(swatches[0].getAttribute("title")).toBe("#d68b2a");
    fireEvent.click(swatches[3]);
    type(input("New option…"), " Low ");
    await act(async () => fireEvent.keyDown(input("New option…"), { key: "Enter" }));
    fireEvent.click(button("Edit option", list));
    const edit = list.querySelector(".settings-row__inline-edit--full")!;
    expect(edit.querySelector(".color-swatch--active")?.getAttribute("title")).toBe("#c83030");
    await act(async () => fireEvent.keyDown(edit.querySelector("input")!, { key: "Enter" }));
    const sent = bridge.calls.filter((c) => c.cmd.includes("param_option")).map((c) => c.args);
    expect(sent).toEqual([
      { input: { paramDefId: "impact", label: "Low", color: "#e8c86e" } },
      { input: { id: "impact:high", label: "High", color: "#c83030" } },
    ]);
  });
});

describe("guest workspace", () => {
  const seed: GraphExportSettings = { presetName: "Host's", paramDefs: [], edgeParamDefs: [] };

  it("offers only Display, API and Shortcuts and sends no project command", async () => {
    native(projectSettings("mine"));
    const { container } = open("presets", 0, seed);
    await waitFor(() => expect(container.querySelector(".routing-options")).not.toBeNull());
    const tabs = [...container.querySelectorAll(".modal-tab")].map((t) => t.textContent);
    expect(tabs).toEqual(["Display", "API", "Shortcuts"]);
    expect(container.querySelector(".modal-tab--active")?.textContent).toBe("Display");
    expect(container.querySelector(".settings-preset-selector, .settings-list")).toBeNull();
    expect(bridge.calls.map((c) => c.cmd).filter((c) => /preset|param/.test(c))).toEqual([]);
  });
});
