import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { TabInfo } from "../api/types";
import { tabInfo } from "../test/tabs";
import { TabsProvider, useTabs } from "../tabs/TabsProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { useCloseRequest } from "./useCloseRequest";

const tab = tabInfo;

describe("answering a close request", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  async function setUp(t: TabInfo, answers: Record<string, unknown> = {}) {
    bridge = installBridge((cmd) => {
      if (cmd in answers) {
        const a = answers[cmd];
        if (a instanceof Error) throw a.message;
        return a;
      }
      return cmd === "get_tabs" || cmd === "set_tab_dirty" ? [t] : null;
    });
    const hook = renderHook(() => ({ tabs: useTabs(), closing: useCloseRequest() }), { wrapper: TabsProvider });
    await waitFor(() => expect(hook.result.current.tabs.loading).toBe(false));
    act(() => hook.result.current.tabs.requestCloseTab(t.id));
    expect(hook.result.current.closing.tab?.id).toBe(t.id);
    bridge.calls.length = 0;
    return hook;
  }

  it.each([
    ["a/b:c", "x", "a_b_c.tessarin", "x.tessarin"],
    ["", "y.tessarin", "My Graph.tessarin", "y.tessarin"],
  ])(
    "saves a never-saved tab named %j through the save dialog, then closes it",
    async (name, answer, proposed, path) => {
      const { result } = await setUp(tab({ name }), { "shell:dialog_save": answer });
      await act(() => result.current.closing.save());
      expect(bridge.calls).toEqual([
        {
          cmd: "shell:dialog_save",
          args: {
            title: "Save Graph",
            defaultPath: proposed,
            filters: [{ name: "Tessarin", extensions: ["tessarin"] }],
          },
        },
        { cmd: "save_graph_to_path", args: { path } },
        { cmd: "record_recent_project", args: { name, path } },
        { cmd: "set_tab_save_path", args: { id: "t1", path } },
        { cmd: "set_tab_dirty", args: { id: "t1", dirty: false } },
        { cmd: "close_tab", args: { id: "t1", deleteDb: false } },
      ]);
      expect(result.current.tabs.closeRequestId).toBeNull();
    },
  );

  it("a cancelled dialog or a failed save keeps the request", async () => {
    const { result } = await setUp(tab({}), { "shell:dialog_save": null });
    await act(() => result.current.closing.save());
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["shell:dialog_save"]);
    expect(result.current.tabs.closeRequestId).toBe("t1");

    cleanup();
    bridge.uninstall();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const saved = await setUp(tab({ savePath: "/p/a.tessarin" }), { save_graph_to_path: new Error("disk full") });
    await act(() => saved.result.current.closing.save());
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["save_graph_to_path"]);
    expect(error).toHaveBeenCalledWith("Save before close failed:", "disk full");
    expect(saved.result.current.tabs.closeRequestId).toBe("t1");
    expect(saved.result.current.closing.busy).toBe(false);
  });

  it.each([
    [null, true],
    ["/p/a.tessarin", false],
  ])("discarding a tab saved at %j deletes its database: %j", async (savePath, deleteDb) => {
    const { result } = await setUp(tab({ savePath }));
    await act(() => result.current.closing.discard());
    expect(bridge.calls).toEqual([{ cmd: "close_tab", args: { id: "t1", deleteDb } }]);
    expect(result.current.tabs.closeRequestId).toBeNull();
  });
});
