import { afterEach, describe, expect, it, vi } from "vitest";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import {
  localFileUrl,
  onCloseRequested,
  onDragDropEvent,
  openDialog,
  openExternalPath,
  openExternalUrl,
  readClipboardText,
  saveDialog,
  writeClipboardText,
  type DragDropEvent,
} from "./shell";

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("shell operations", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it.each([
    [
      "open dialog",
      () => openDialog({ title: "Open", multiple: false, filters: [{ name: "Tessarin", extensions: ["tessarin"] }] }),
      "shell:dialog_open",
      { title: "Open", multiple: false, filters: [{ name: "Tessarin", extensions: ["tessarin"] }] },
    ],
    [
      "save dialog",
      () => saveDialog({ title: "Save Graph", defaultPath: "My Graph.tessarin" }),
      "shell:dialog_save",
      { title: "Save Graph", defaultPath: "My Graph.tessarin" },
    ],
    ["clipboard read", () => readClipboardText(), "shell:clipboard_read_text", {}],
    ["clipboard write", () => writeClipboardText("hi", "Node title"), "shell:clipboard_write_text", { text: "hi" }],
    [
      "open url",
      () => openExternalUrl("https://example.org/a b"),
      "shell:open_url",
      { url: "https://example.org/a b" },
    ],
    ["open path", () => openExternalPath("/tmp/a.pdf"), "shell:open_path", { path: "/tmp/a.pdf" }],
  ])("%s sends only its own arguments", async (_label, call, cmd, args) => {
    bridge = installBridge();
    await call();
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it("passes the dialog's answer through, null when cancelled", async () => {
    const answers: unknown[] = [["/a", "/b"], null];
    bridge = installBridge(() => answers.shift());
    await expect(openDialog({ multiple: true })).resolves.toEqual(["/a", "/b"]);
    await expect(saveDialog()).resolves.toBeNull();
  });

  it("passes the shell's refusal of an operation to the caller", async () => {
    bridge = installBridge((cmd) => {
      throw `Command ${cmd} not found`;
    });
    await expect(openExternalPath("/tmp/a.pdf")).rejects.toBe("Command shell:open_path not found");
  });

  it.each([
    ["HTTPS://Example.com/a", "https://Example.com/a"],
    ["mailto:a@b", "mailto:a@b"],
    ["tel:1", null],
    ["file:///x", null],
    ["javascript:x", null],
    ["smb://h/s", null],
    [" https://x", null],
  ])("opens %s as %s, refusing other schemes before the shell", async (url, sent) => {
    bridge = installBridge();
    if (sent === null) await expect(openExternalUrl(url)).rejects.toBe("Not allowed to open url " + url);
    else await openExternalUrl(url);
    expect(bridge.calls).toEqual(sent === null ? [] : [{ cmd: "shell:open_url", args: { url: sent } }]);
  });

  it("builds the local-file URL from the encoded absolute path", () => {
    bridge = installBridge();
    expect(localFileUrl("/home/a b/ü#1.png")).toBe("tessarin-file://localhost/%2Fhome%2Fa%20b%2F%C3%BC%231.png");
  });
});

describe("close request", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("takes the close request, keeps the window when prevented and destroys it otherwise", async () => {
    bridge = installBridge();
    let prevent = true;
    const handler = vi.fn((e: { preventDefault(): void }) => {
      if (prevent) e.preventDefault();
    });
    const unlisten = await onCloseRequested(handler);
    expect(bridge.calls).toEqual([{ cmd: "shell:close_handler", args: { enabled: true } }]);

    window.__tessarinEmit!("shell:close-requested", "null");
    await flush();
    expect(handler).toHaveBeenCalledTimes(1);
    expect(bridge.calls.map((c) => c.cmd)).not.toContain("shell:window_destroy");

    prevent = false;
    window.__tessarinEmit!("shell:close-requested", "null");
    await flush();
    expect(bridge.calls.at(-1)).toEqual({ cmd: "shell:window_destroy", args: {} });

    unlisten();
    await flush();
    expect(bridge.calls.at(-1)).toEqual({ cmd: "shell:close_handler", args: { enabled: false } });
    window.__tessarinEmit!("shell:close-requested", "null");
    await flush();
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it("switches the shell's close handler once for several handlers, off after the last", async () => {
    bridge = installBridge();
    const [a, b] = await Promise.all([onCloseRequested(() => {}), onCloseRequested(() => {})]);
    a();
    await flush();
    b();
    await flush();
    expect(bridge.calls).toEqual([
      { cmd: "shell:close_handler", args: { enabled: true } },
      { cmd: "shell:close_handler", args: { enabled: false } },
    ]);
  });

  it("destroys the window even when a handler fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge = installBridge();
    const unlisten = await onCloseRequested(() => {
      throw new Error("broken");
    });
    window.__tessarinEmit!("shell:close-requested", "null");
    await flush();
    expect(bridge.calls.at(-1)?.cmd).toBe("shell:window_destroy");
    unlisten();
    await flush();
  });
});

describe("file drops", () => {
  it("reports enter, over, drop with paths and position, and leave", async () => {
    const seen: DragDropEvent[] = [];
    const unlisten = await onDragDropEvent((e) => seen.push(e));
    const at = { paths: ["/a.png"], position: { x: 10, y: 20 } };
    window.__tessarinEmit!("shell:drag-enter", JSON.stringify(at));
    window.__tessarinEmit!("shell:drag-over", JSON.stringify(at));
    window.__tessarinEmit!("shell:drag-drop", JSON.stringify(at));
    window.__tessarinEmit!("shell:drag-leave", "null");
    unlisten();
    window.__tessarinEmit!("shell:drag-drop", JSON.stringify(at));
    expect(seen).toEqual([
      { type: "enter", ...at },
      { type: "over", ...at },
      { type: "drop", ...at },
      { type: "leave" },
    ]);
  });
});
