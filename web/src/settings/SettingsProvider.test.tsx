import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import type { GraphExportSettings, GraphSettings } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { SettingsProvider, useSettings, type WorkspaceSettings } from "./SettingsProvider";

const graphSettings: GraphSettings = {
  activePresetId: "p",
  presets: [],
  paramDefs: [
    {
      id: "d",
      presetId: "p",
      displayName: "Status",
      paramType: "select_color",
      defaultValue: null,
      drivesColor: true,
      showOnCardDefault: true,
      sortOrder: 0,
      options: [{ id: "o", paramDefId: "d", valueSlug: "done", label: "Done", color: "#388bfd", sortOrder: 0 }],
    },
  ],
  edgeParamDefs: [],
};

function nativeWith(stored: Record<string, string | null>, overrides: Record<string, () => unknown> = {}) {
  return installBridge((cmd, args) => {
    if (overrides[cmd]) return overrides[cmd]();
    if (cmd === "get_graph_settings") return graphSettings;
    if (cmd === "get_app_setting") return stored[args.key] ?? null;
    return null;
  });
}

function render(seed?: WorkspaceSettings) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <SettingsProvider seed={seed}>{children}</SettingsProvider>
  );
  return renderHook(() => useSettings(), { wrapper });
}

describe("SettingsProvider", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("loads the graph settings and the four switches from the native side", async () => {
    bridge = nativeWith({
      edge_routing_mode: "bezier",
      snap_to_grid: "true",
      api_enabled: "true",
      expand_nodes_default: "false",
    });
    const { result } = render();
    await waitFor(() => expect(result.current.settings).toEqual(graphSettings));
    expect(result.current).toMatchObject({
      edgeRoutingMode: "bezier",
      snapToGrid: true,
      apiEnabled: true,
      expandNodesByDefault: false,
    });
    expect(result.current.colorDriverParam?.id).toBe("d");
    expect(
      result.current.getNodeColor({
        color: null,
        paramValues: [{ id: "v", nodeId: "n", paramDefId: "d", value: "done", isEnabled: false, showOnCard: true }],
      }),
    ).toBe("#388bfd");
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["get_graph_settings", {}],
      ["get_app_setting", { key: "edge_routing_mode" }],
      ["get_app_setting", { key: "snap_to_grid" }],
      ["get_app_setting", { key: "api_enabled" }],
      ["get_app_setting", { key: "expand_nodes_default" }],
    ]);
  });

  it("keeps the defaults for nothing stored and an unknown routing mode", async () => {
    bridge = nativeWith({ edge_routing_mode: "curvy" });
    const { result } = render();
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    expect(result.current).toMatchObject({
      edgeRoutingMode: "waypoints",
      snapToGrid: false,
      apiEnabled: false,
      expandNodesByDefault: true,
    });
  });

  it("reading again answers new settings and keeps unchanged ones as they were", async () => {
    let answer: GraphSettings = graphSettings;
    bridge = nativeWith({ snap_to_grid: "true" }, { get_graph_settings: () => answer });
    const { result } = render();
    await waitFor(() => expect(result.current.settings).toEqual(graphSettings));
    const [shown, defs] = [result.current.settings, result.current.activeParamDefs];
    answer = structuredClone(graphSettings);
    await act(() => result.current.refreshSettings());
    expect(result.current.settings).toBe(shown);
    expect(result.current.activeParamDefs).toBe(defs);
    answer = { ...graphSettings, activePresetId: "q", paramDefs: [] };
    await act(() => result.current.refreshSettings());
    expect(result.current.settings).toEqual(answer);
    expect(result.current.activeParamDefs).toEqual([]);
    expect(result.current.snapToGrid).toBe(true);
  });

  it("logs a failed load and changes nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge = nativeWith(
      { snap_to_grid: "true" },
      {
        get_graph_settings: () => {
          throw "No active tab";
        },
      },
    );
    const { result } = render();
    await waitFor(() => expect(error).toHaveBeenCalledWith("Failed to load graph settings", "No active tab"));
    expect(result.current.settings).toBeNull();
    expect(result.current.snapToGrid).toBe(false);
    expect(result.current.activeParamDefs).toEqual([]);
  });

  it("a guest workspace uses the host's block and default switches, and writes a switch locally", async () => {
    bridge = nativeWith({ snap_to_grid: "true", api_enabled: "true", edge_routing_mode: "bezier" });
    const hostBlock: GraphExportSettings = {
      presetName: "Host",
      paramDefs: graphSettings.paramDefs,
      edgeParamDefs: [],
    };
    const { result } = render(hostBlock);
    expect(result.current.settings).toBe(hostBlock);
    expect(result.current).toMatchObject({ edgeRoutingMode: "waypoints", snapToGrid: false, apiEnabled: false });
    expect(result.current.activeParamDefs).toBe(hostBlock.paramDefs);
    await act(() => result.current.setSnapToGrid(true));
    expect(result.current.snapToGrid).toBe(true);
    expect(bridge.calls).toEqual([{ cmd: "set_app_setting", args: { key: "snap_to_grid", value: "true" } }]);
  });

  it.each([
    ["setEdgeRoutingMode", "orthogonal", "edge_routing_mode", "orthogonal", "edgeRoutingMode"],
    ["setSnapToGrid", true, "snap_to_grid", "true", "snapToGrid"],
    ["setExpandNodesByDefault", false, "expand_nodes_default", "false", "expandNodesByDefault"],
    ["setApiEnabled", true, "api_enabled", "true", "apiEnabled"],
  ] as const)("%s changes the value at once and stores its text", async (setter, value, key, text, member) => {
    bridge = nativeWith({});
    const { result } = render();
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    bridge.calls.length = 0;
    await act(() => (result.current[setter] as (v: unknown) => Promise<void>)(value));
    expect(result.current[member]).toBe(value);
    expect(bridge.calls).toEqual([{ cmd: "set_app_setting", args: { key, value: text } }]);
  });

  it("a failed save rejects to the caller and keeps the new value on screen", async () => {
    bridge = nativeWith(
      {},
      {
        set_app_setting: () => {
          throw "disk full";
        },
      },
    );
    const { result } = render();
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    let rejection: unknown;
    await act(() => result.current.setApiEnabled(true).catch((e) => void (rejection = e)));
    expect(rejection).toBe("disk full");
    expect(result.current.apiEnabled).toBe(true);
  });

  it("refuses use outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useSettings())).toThrow("useSettings must be used inside SettingsProvider");
  });
});
