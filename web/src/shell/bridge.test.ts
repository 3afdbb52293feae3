import { afterEach, describe, expect, it, vi } from "vitest";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { BRIDGE_MISSING, invoke, invokeJson, listen } from "./bridge";

describe("invoke", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => {
    bridge?.uninstall();
    delete window.__tessarinPost;
  });

  it("posts {cmd, args} with {} by default and resolves with the value", async () => {
    bridge = installBridge(() => [1, 2]);
    await expect(invoke("get_all_nodes")).resolves.toEqual([1, 2]);
    expect(bridge.calls).toEqual([{ cmd: "get_all_nodes", args: {} }]);
  });

  it("rejects with the bare error text of the envelope", async () => {
    bridge = installBridge(() => {
      throw "Command nope not found";
    });
    await expect(invoke("nope", {})).rejects.toBe("Command nope not found");
  });

  it.each([
    ["an Error from the handler", () => Promise.reject(new Error("script message failed")), "script message failed"],
    ["a reply that is no envelope", () => Promise.resolve(42), "Malformed answer from the desktop bridge for x"],
  ])("rejects with a text for %s", async (_label, post, text) => {
    window.__tessarinPost = post;
    await expect(invoke("x", {})).rejects.toBe(text);
  });

  it("posts a call made while a command run off the window's thread is under way after that command's answer", async () => {
    const posted: string[] = [];
    let answer = () => {};
    window.__tessarinPost = (message) => {
      posted.push(message.cmd);
      if (message.cmd !== "restore_items") return Promise.resolve({ ok: true, value: message.cmd });
      return new Promise((done) => (answer = () => done({ ok: true, value: null })));
    };
    const restore = invokeJson("restore_items", '{"items":{"nodes":[],"edges":[]}}');
    const read = invoke("get_all_nodes");
    const size = invoke("set_node_size", { id: "a" });
    await new Promise((done) => setTimeout(done, 0));
    expect(posted).toEqual(["restore_items"]);
    answer();
    await expect(Promise.all([restore, read, size])).resolves.toEqual([null, "get_all_nodes", "set_node_size"]);
    expect(posted).toEqual(["restore_items", "get_all_nodes", "set_node_size"]);
    // With nothing under way a call is posted at once.
    void invoke("get_tabs");
    expect(posted.at(-1)).toBe("get_tabs");
  });

  it("rejects when the page runs without the desktop bridge", async () => {
    await expect(invoke("get_build_info")).rejects.toBe(BRIDGE_MISSING);
  });
});

describe("listen", () => {
  it("delivers the parsed payload of a native event until unlistened", async () => {
    const got: unknown[] = [];
    const unlisten = await listen("tabs:changed", (p) => got.push(p));
    window.__tessarinEmit!("tabs:changed", '[{"id":"t1"}]');
    window.__tessarinEmit!("api:graph-changed", "null");
    unlisten();
    window.__tessarinEmit!("tabs:changed", "[]");
    expect(got).toEqual([[{ id: "t1" }]]);
  });

  it("keeps each registration apart and survives a failing listener", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const cb = vi.fn();
    const first = await listen("api:graph-changed", cb);
    await listen("api:graph-changed", () => {
      throw new Error("boom");
    });
    const second = await listen("api:graph-changed", cb);
    window.__tessarinEmit!("api:graph-changed", "null");
    expect(cb).toHaveBeenCalledTimes(2);
    first();
    first();
    window.__tessarinEmit!("api:graph-changed", "null");
    expect(cb).toHaveBeenCalledTimes(3);
    second();
  });

  it("drops an event whose payload is not JSON", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const cb = vi.fn();
    const unlisten = await listen("shell:drag-drop", cb);
    window.__tessarinEmit!("shell:drag-drop", "{paths:");
    expect(cb).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalled();
    unlisten();
  });
});
