import { afterEach, describe, expect, it, vi } from "vitest";
import { nativeApi } from "../api/nativeApi";
import type { TabInfo } from "../api/types";
import { tabInfo } from "../test/tabs";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { openProject, saveProject, saveProjectAs, type SaveContext } from "./saveProject";

const FILTERS = [{ name: "Tessarin", extensions: ["tessarin"] }];

const tab = tabInfo;

function context(activeTab: TabInfo | null, currentSavePath: string | null = null) {
  const toasts: [string, boolean][] = [];
  const ctx: SaveContext = {
    activeTab,
    currentSavePath,
    tabs: {
      setTabSavePath: async (id, path) => void (await nativeApi.setTabSavePath(id, path)),
      markTabClean: async (id) => void (await nativeApi.setTabDirty(id, false)),
      renameTab: async (id, name) => void (await nativeApi.renameTab(id, name)),
    },
    setCurrentSavePath: vi.fn(),
    showToast: (msg, ok) => toasts.push([msg, ok]),
  };
  return { ctx, toasts };
}

describe("saving the project", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  function answering(answers: Record<string, unknown>) {
    bridge = installBridge((cmd, args) => {
      if (cmd === "save_graph_to_path") return args.path;
      const a = answers[cmd];
      if (a instanceof Error) throw a.message;
      return a ?? null;
    });
  }
  const flush = () => new Promise((r) => setTimeout(r, 0));

  it.each([
    ["a/b:c", "/maps/flows", "a_b_c.tessarin", "/maps/flows.tessarin", "flows"],
    ["   ", "C:\\maps\\F.TESSARIN", "My Graph.tessarin", "C:\\maps\\F.TESSARIN.tessarin", "F.TESSARIN"],
  ])(
    "Save As of %j answered %j writes the file and names the tab after it",
    async (name, answer, proposed, path, base) => {
      answering({ "shell:dialog_save": answer });
      const { ctx, toasts } = context(tab({ name }));
      await saveProjectAs(ctx);
      await flush();
      expect(bridge.calls).toEqual([
        { cmd: "shell:dialog_save", args: { title: "Save Graph", defaultPath: proposed, filters: FILTERS } },
        { cmd: "save_graph_to_path", args: { path } },
        { cmd: "set_tab_dirty", args: { id: "t1", dirty: false } },
        { cmd: "set_tab_save_path", args: { id: "t1", path } },
        { cmd: "rename_tab", args: { id: "t1", name: base } },
        { cmd: "record_recent_project", args: { name: base, path } },
      ]);
      expect(ctx.setCurrentSavePath).toHaveBeenCalledWith(path);
      expect(toasts).toEqual([["Saved: " + base + ".tessarin", true]]);
    },
  );

  it("Save As answered with nothing writes and shows nothing", async () => {
    answering({ "shell:dialog_save": null });
    const { ctx, toasts } = context(tab());
    await saveProjectAs(ctx);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["shell:dialog_save"]);
    expect(toasts).toEqual([]);
  });

  it("Save with a save path writes there without a dialog and keeps the tab's name", async () => {
    answering({});
    const { ctx, toasts } = context(tab({ name: "Flows", savePath: "/m/flows.tessarin" }), "/m/flows.tessarin");
    await saveProject(ctx);
    await flush();
    const path = "/m/flows.tessarin";
    expect(bridge.calls).toEqual([
      { cmd: "save_graph_to_path", args: { path } },
      { cmd: "set_tab_save_path", args: { id: "t1", path } },
      { cmd: "set_tab_dirty", args: { id: "t1", dirty: false } },
      { cmd: "record_recent_project", args: { name: "Flows", path } },
    ]);
    expect(toasts).toEqual([["Saved: flows.tessarin", true]]);
  });

  it("Save without a save path is Save As", async () => {
    answering({ "shell:dialog_save": null });
    const { ctx } = context(tab());
    await saveProject(ctx);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["shell:dialog_save"]);
  });

  it.each([["save_graph_to_path"], ["set_tab_dirty"]])("a refused %s stops the save and says why", async (failing) => {
    bridge = installBridge((cmd, args) => {
      if (cmd === failing) throw "disk full";
      return cmd === "shell:dialog_save" ? "/m/x" : cmd === "save_graph_to_path" ? args.path : null;
    });
    const { ctx, toasts } = context(tab());
    await saveProjectAs(ctx);
    expect(bridge.calls.at(-1)?.cmd).toBe(failing);
    expect(toasts).toEqual([["Save failed: disk full", false]]);
  });

  it("Open runs the dialog and opens the chosen file; a refusal is a toast", async () => {
    answering({ "shell:dialog_open": "/m/a.tessarin", open_path_as_tab: new Error("not a graph") });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const toasts: [string, boolean][] = [];
    await openProject((msg, ok) => toasts.push([msg, ok]));
    expect(bridge.calls).toEqual([
      { cmd: "shell:dialog_open", args: { multiple: false, directory: false, filters: FILTERS } },
      { cmd: "open_path_as_tab", args: { path: "/m/a.tessarin" } },
    ]);
    expect(toasts).toEqual([["Failed to open project: not a graph", false]]);
    expect(error).toHaveBeenCalledWith("Open project failed:", "not a graph");
    error.mockRestore();
  });
});
