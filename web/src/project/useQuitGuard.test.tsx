import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { TabInfo } from "../api/types";
import { TabsProvider, useTabs } from "../tabs/TabsProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { useQuitGuard } from "./useQuitGuard";

const tab = (id: string, dirty: boolean, savePath: string | null = null): TabInfo => ({
  id,
  name: "Tab " + id,
  savePath,
  order: 0,
  isActive: id === "a",
  dirty,
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("the quit guard", () => {
  let bridge: FakeBridge;
  afterEach(async () => {
    cleanup();
    await flush(); // the close request is handed back before the bridge goes
    bridge.uninstall();
  });

  async function setUp(tabs: TabInfo[], answers: Record<string, unknown> = {}) {
    bridge = installBridge((cmd, args) => {
      if (cmd in answers) {
        const a = answers[cmd];
        if (a instanceof Error) throw a.message;
        return a;
      }
      if (cmd === "save_graph_to_path") return args.path;
      return cmd === "get_tabs" || cmd === "set_tab_dirty" ? tabs : null;
    });
    const hook = renderHook(() => useQuitGuard(useTabs()), { wrapper: TabsProvider });
    await waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toContain("shell:close_handler"));
    await flush();
    bridge.calls.length = 0;
    return hook;
  }
  const requestClose = async () => {
    await act(async () => {
      window.__tessarinEmit!("shell:close-requested", "null");
      await flush();
    });
  };
  const destroyed = () => bridge.calls.some((c) => c.cmd === "shell:window_destroy");

  it("without dirty tabs the window goes at once", async () => {
    const { result } = await setUp([tab("a", false), tab("b", false)]);
    await requestClose();
    expect(destroyed()).toBe(true);
    expect(result.current.quitQueue).toBeNull();
  });

  it("asks about each dirty tab in list order and closes after the last", async () => {
    const { result } = await setUp([tab("a", true), tab("b", false), tab("c", true), tab("d", true)]);
    await requestClose();
    expect(destroyed()).toBe(false);
    expect(result.current.quitQueue).toEqual(["a", "c", "d"]);
    const asked: [string | undefined, number][] = [];
    for (let i = 0; i < 3; i++) {
      asked.push([result.current.quitTab?.id, result.current.quitIndex]);
      expect(destroyed()).toBe(false);
      await act(async () => {
        result.current.handleQuitDiscard();
        await flush();
      });
    }
    expect(asked).toEqual([
      ["a", 0],
      ["c", 1],
      ["d", 2],
    ]);
    expect(destroyed()).toBe(true);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["shell:window_destroy"]);
  });

  it("a second close while asking closes at once; Cancel keeps the window", async () => {
    const { result } = await setUp([tab("a", true)]);
    await requestClose();
    act(() => result.current.handleQuitCancel());
    expect(result.current.quitQueue).toBeNull();
    expect(destroyed()).toBe(false);
    await requestClose();
    expect(result.current.quitTab?.id).toBe("a");
    await requestClose();
    expect(destroyed()).toBe(true);
  });

  it("saves a tab before quitting in its own order, asking for a file when it has none", async () => {
    const { result } = await setUp([tab("a", true), tab("b", true, "/m/b.tessarin")], {
      "shell:dialog_save": "/m/first",
    });
    await requestClose();
    for (let i = 0; i < 2; i++)
      await act(async () => {
        await result.current.handleQuitSave();
      });
    expect(bridge.calls).toEqual([
      {
        cmd: "shell:dialog_save",
        args: {
          title: "Save Graph",
          defaultPath: "Tab a.tessarin",
          filters: [{ name: "Tessarin", extensions: ["tessarin"] }],
        },
      },
      { cmd: "switch_tab", args: { id: "a" } },
      { cmd: "save_graph_to_path", args: { path: "/m/first.tessarin" } },
      { cmd: "record_recent_project", args: { name: "Tab a", path: "/m/first.tessarin" } },
      { cmd: "set_tab_save_path", args: { id: "a", path: "/m/first.tessarin" } },
      { cmd: "set_tab_dirty", args: { id: "a", dirty: false } },
      { cmd: "switch_tab", args: { id: "b" } },
      { cmd: "save_graph_to_path", args: { path: "/m/b.tessarin" } },
      { cmd: "record_recent_project", args: { name: "Tab b", path: "/m/b.tessarin" } },
      { cmd: "set_tab_save_path", args: { id: "b", path: "/m/b.tessarin" } },
      { cmd: "set_tab_dirty", args: { id: "b", dirty: false } },
      { cmd: "shell:window_destroy", args: {} },
    ]);
  });

  it.each([
    ["a cancelled dialog", { "shell:dialog_save": null }, ["shell:dialog_save"]],
    ["a failed save", { "shell:dialog_save": "/m/x", save_graph_to_path: new Error("disk full") }, null],
  ])("%s stays on the same tab", async (_what, answers, cmds) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { result } = await setUp([tab("a", true)], answers);
    await requestClose();
    await act(async () => {
      await result.current.handleQuitSave();
    });
    if (cmds) expect(bridge.calls.map((c) => c.cmd)).toEqual(cmds);
    else expect(error).toHaveBeenCalledWith("Save before quit failed:", "disk full");
    expect(result.current.quitTab?.id).toBe("a");
    expect(result.current.quitBusy).toBe(false);
    expect(destroyed()).toBe(false);
    error.mockRestore();
  });
});
