import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { useBookmarks } from "./bookmarks";

describe("canvas bookmarks", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  function mount(stored: string | null) {
    bridge = installBridge((cmd) => (cmd === "get_app_setting" ? stored : null));
    const markDirty = vi.fn();
    const moveTo = vi.fn();
    const hook = renderHook(() => useBookmarks(markDirty, { getView: () => ({ x: -40, y: 12.5, zoom: 1.5 }), moveTo }));
    return { hook, markDirty, moveTo };
  }

  it("stores the whole list as compact JSON in the key order id, name, x, y, zoom", async () => {
    const stored = '[{"zoom":1,"y":2,"x":1,"name":"Start","id":"b1"}]';
    const { hook, markDirty, moveTo } = mount(stored);
    await waitFor(() => expect(hook.result.current.bookmarks).toHaveLength(1));
    expect(bridge.calls).toEqual([{ cmd: "get_app_setting", args: { key: "canvas_bookmarks" } }]);
    vi.spyOn(crypto, "randomUUID").mockReturnValue("00000000-0000-4000-8000-000000000002");
    act(() => hook.result.current.handleSaveBookmark("Here"));
    expect(bridge.calls.at(-1)).toEqual({
      cmd: "set_app_setting",
      args: {
        key: "canvas_bookmarks",
        value:
          '[{"id":"b1","name":"Start","x":1,"y":2,"zoom":1},' +
          '{"id":"00000000-0000-4000-8000-000000000002","name":"Here","x":-40,"y":12.5,"zoom":1.5}]',
      },
    });
    act(() => hook.result.current.handleDeleteBookmark("b1"));
    expect(hook.result.current.bookmarks.map((b) => b.name)).toEqual(["Here"]);
    expect(markDirty).toHaveBeenCalledTimes(2);

    act(() => hook.result.current.handleRestoreBookmark(hook.result.current.bookmarks[0]));
    expect(moveTo.mock.calls).toEqual([[{ x: -40, y: 12.5, zoom: 1.5 }]]);
  });

  it.each([["not json"], ['{"id":"x"}'], ['[{"id":"x","name":"n"}]']])(
    "a stored %j gives no bookmarks and a warning",
    async (stored) => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      const { hook } = mount(stored);
      await waitFor(() => expect(warn).toHaveBeenCalledWith("Failed to parse bookmarks"));
      expect(hook.result.current.bookmarks).toEqual([]);
    },
  );
});
