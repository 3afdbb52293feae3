import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installBridge, type FakeBridge } from "../../test/fakeBridge";
import { SettingsProvider } from "../SettingsProvider";
import { DisplayTab } from "./DisplayTab";
import { ShortcutsTab } from "./ShortcutsTab";

describe("ShortcutsTab", () => {
  it("lists 24 shortcuts in 5 groups in order, each key its own cap", () => {
    const { container } = render(<ShortcutsTab />);
    const titles = [...container.querySelectorAll(".settings-section-title")].map((e) => e.textContent);
    expect(titles).toEqual(["File", "Edit", "Create & connect", "View & navigation", "General"]);
    const rows = [...container.querySelectorAll(".shortcut-row")];
    expect(rows).toHaveLength(24);
    const caps = (row: Element) => [...row.querySelectorAll("kbd.shortcut-key")].map((k) => k.textContent);
    expect(caps(rows[0])).toEqual(["Ctrl", "N"]);
    expect(caps(rows[4])).toEqual(["Ctrl", "Shift", "S"]);
    const allCaps = new Set(rows.flatMap(caps));
    for (const cap of ["Ctrl", "Shift", "Del", "Esc", "Tab", "/", "\\"]) expect(allCaps).toContain(cap);
    expect(rows[23].querySelector(".shortcut-desc")?.textContent).toBe(
      "Close the open panel / dialog, or deselect all",
    );
  });
});

describe("DisplayTab", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("shows the stored switches and stores each change at once", async () => {
    const stored: Record<string, string> = { edge_routing_mode: "bezier", snap_to_grid: "false" };
    bridge = installBridge((cmd, args) => {
      if (cmd === "get_graph_settings") return { activePresetId: "p", presets: [], paramDefs: [], edgeParamDefs: [] };
      if (cmd === "get_app_setting") return stored[args.key] ?? null;
      return null;
    });
    const { container } = render(
      <SettingsProvider>
        <DisplayTab />
      </SettingsProvider>,
    );
    const active = () => container.querySelector(".routing-option--active .routing-option__label")?.textContent;
    await waitFor(() => expect(active()).toBe("Bezier"));
    const [snap, expand] = screen.getAllByRole("checkbox") as HTMLInputElement[];
    expect([snap.checked, expand.checked]).toEqual([false, true]);

    fireEvent.click(screen.getByText("Orthogonal"));
    fireEvent.click(snap);
    fireEvent.click(expand);
    expect(active()).toBe("Orthogonal");
    expect([snap.checked, expand.checked]).toEqual([true, false]);
    const writes = bridge.calls.filter((c) => c.cmd === "set_app_setting").map((c) => c.args);
    expect(writes).toEqual([
      { key: "edge_routing_mode", value: "orthogonal" },
      { key: "snap_to_grid", value: "true" },
      { key: "expand_nodes_default", value: "false" },
    ]);
  });
});
