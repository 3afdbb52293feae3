import { afterEach, describe, expect, it } from "vitest";
import { makeEdge, makeNode } from "../test/memoryGraphApi";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { exportCsv, exportDot, exportMermaid, exportPng, type ExportContext } from "./exportActions";
import { dataUrlBytes, inPicture } from "./png";

function context(tabName: string | null) {
  const toasts: [string, boolean, number | null | undefined][] = [];
  const ctx: ExportContext = {
    nodes: [makeNode("a"), makeNode("b")],
    edges: [makeEdge("e", "a", "b")],
    paramDefs: [],
    tabName,
    showToast: (msg, ok, ms) => toasts.push([msg, ok, ms]),
  };
  return { ctx, toasts };
}

describe("the export actions", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    bridge.uninstall();
    document.body.innerHTML = "";
  });

  it("writes the nodes file, then the edges file beside it", async () => {
    bridge = installBridge((cmd) => (cmd === "shell:dialog_save" ? "/out/map-nodes.csv" : null));
    const { ctx, toasts } = context("a/b");
    await exportCsv(ctx);
    expect(bridge.calls).toEqual([
      {
        cmd: "shell:dialog_save",
        args: {
          title: "Export CSV (writes a -nodes and -edges file)",
          defaultPath: "a_b-nodes.csv",
          filters: [{ name: "CSV", extensions: ["csv"] }],
        },
      },
      { cmd: "write_text_file", args: { path: "/out/map-nodes.csv", content: expect.stringContaining("\na,") } },
      { cmd: "write_text_file", args: { path: "/out/map-edges.csv", content: "id,sourceId,targetId\ne,a,b" } },
    ]);
    expect(toasts).toEqual([["Exported map-nodes.csv + map-edges.csv", true, 2800]]);
  });

  it("a refused nodes file writes no edges file and says why", async () => {
    bridge = installBridge((cmd) => {
      if (cmd === "write_text_file") throw "read-only folder";
      return cmd === "shell:dialog_save" ? "/out/x" : null;
    });
    const { ctx, toasts } = context(null);
    await exportCsv(ctx);
    expect(bridge.calls[0].args).toMatchObject({ defaultPath: "graph-nodes.csv" });
    expect(bridge.calls.filter((c) => c.cmd === "write_text_file")).toHaveLength(1);
    expect(toasts).toEqual([["Export failed: read-only folder", false, undefined]]);
  });

  it.each([
    [exportMermaid, "Mermaid diagram copied to clipboard", "flowchart LR\n"],
    [exportDot, "DOT graph copied to clipboard", "digraph G {\n"],
  ])("copies to the clipboard and reports only a copy that was made", async (action, done, start) => {
    bridge = installBridge();
    const { ctx, toasts } = context("m");
    await action(ctx);
    expect(bridge.calls).toHaveLength(1);
    expect(bridge.calls[0].cmd).toBe("shell:clipboard_write_text");
    expect((bridge.calls[0].args as { text: string }).text.startsWith(start)).toBe(true);
    expect(toasts).toEqual([[done, true, undefined]]);

    bridge.uninstall();
    bridge = installBridge(() => {
      throw "clipboard unavailable";
    });
    await action(ctx);
    expect(toasts.at(-1)).toEqual(["Export failed: clipboard unavailable", false, undefined]);
  });

  it("the PNG export needs the canvas and a chosen path", async () => {
    bridge = installBridge(() => null);
    const { ctx, toasts } = context("a/b");
    await exportPng(ctx);
    expect(bridge.calls).toEqual([]);
    document.body.innerHTML = '<div class="graph-canvas"></div>';
    await exportPng(ctx);
    expect(bridge.calls).toEqual([
      {
        cmd: "shell:dialog_save",
        args: { title: "Export PNG", defaultPath: "a_b.png", filters: [{ name: "PNG Image", extensions: ["png"] }] },
      },
    ]);
    expect(toasts).toEqual([]);
  });

  it("leaves the controls, minimap, menus and hint out of the picture, and decodes its bytes", () => {
    document.body.innerHTML =
      '<div class="graph-canvas"><div class="react-flow__minimap x"></div><div class="react-flow__controls"></div>' +
      '<div class="canvas-context-menu"></div><div class="canvas-empty"></div><div class="node-card"></div>text</div>';
    const kept = [...document.querySelector(".graph-canvas")!.childNodes].map(inPicture);
    expect(kept).toEqual([false, false, false, false, true, true]);
    expect([...dataUrlBytes("data:image/png;base64,iVBORw0=")]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d]);
  });
});
