import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { AddMediaInput } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { makeNode, makeRegion } from "../test/memoryGraphApi";
import { useFileDrop } from "./useFileDrop";

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

function mountCanvas() {
  document.body.innerHTML = `
    <div id="root">
      <div class="react-flow__node" data-id="card"><span id="in-card"></span></div>
      <div id="pane"></div>
    </div>`;
  return document.getElementById("root")!;
}

function setUp(enabled = true) {
  const root = mountCanvas();
  const hit: [number, number][] = [];
  let under = "pane";
  document.elementFromPoint = (x: number, y: number) => {
    hit.push([x, y]);
    return document.getElementById(under);
  };
  const joined: AddMediaInput[] = [];
  const created: unknown[] = [];
  const deps = {
    store: {
      addNode: vi.fn(async (input) => {
        created.push(input);
        return makeNode("new", { x: input.x, y: input.y });
      }),
      addMedia: vi.fn(async (input: AddMediaInput) => ({ id: "m", sortOrder: 0, ...input, showOnCard: true })),
      deleteNode: vi.fn(),
      restoreNode: vi.fn(),
    },
    addMedia: async (input: AddMediaInput) => {
      joined.push(input);
      return { id: "m", sortOrder: 0, ...input, showOnCard: true };
    },
    push: vi.fn(),
    toast: vi.fn(),
  };
  const inputs = {
    enabled,
    convert: { current: (p: { x: number; y: number }) => ({ x: p.x + 1000, y: p.y }) },
    root: { current: root },
    nodes: [makeNode("card")],
    regions: [makeRegion("region")],
    deps,
  };
  const hook = renderHook(() => useFileDrop(inputs));
  return { hook, hit, joined, created, under: (id: string) => (under = id) };
}

const shellEvent = (name: string, payload: unknown) => act(() => window.__tessarinEmit!(name, JSON.stringify(payload)));

function pageDrop(type: string, data: Record<string, string>, x = 30, y = 40) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.assign(event, { clientX: x, clientY: y });
  Object.defineProperty(event, "dataTransfer", {
    value: { types: Object.keys(data), getData: (k: string) => data[k] ?? "" },
  });
  act(() => {
    document.getElementById("pane")!.dispatchEvent(event);
  });
  return event;
}

describe("the workspace's drops", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
    vi.unstubAllGlobals();
  });

  it("a desktop drop at ratio 2 is hit-tested in page pixels and joins the card there; the flag spans the drag", async () => {
    bridge = installBridge();
    vi.stubGlobal("devicePixelRatio", 2);
    const { hook, hit, joined, under } = setUp();
    await flush();
    const at = { paths: ["/p/a.png"], position: { x: 400, y: 300 } };
    shellEvent("shell:drag-enter", at);
    expect(hook.result.current).toBe(true);
    under("in-card");
    shellEvent("shell:drag-drop", at);
    await flush();
    expect(hook.result.current).toBe(false);
    expect(hit).toEqual([[200, 150]]);
    expect(joined).toEqual([
      { nodeId: "card", label: "a.png", src: "/p/a.png", srcType: "file", mediaType: "image", showOnCard: true },
    ]);
  });

  it("a page link drop makes a file card named by the link; plain words and file drags are left alone", async () => {
    bridge = installBridge();
    const { hook, created } = setUp();
    await flush();
    const over = pageDrop("dragover", { "text/uri-list": "" });
    expect([over.defaultPrevented, hook.result.current]).toEqual([true, true]);
    expect(pageDrop("dragover", { Files: "", "text/uri-list": "" }).defaultPrevented).toBe(false);
    expect(pageDrop("drop", { "text/plain": "hello there" }).defaultPrevented).toBe(false);
    const drop = pageDrop("drop", { "text/uri-list": "#c\nhttps://example.com/docs/My%20Page" });
    await flush();
    expect([drop.defaultPrevented, hook.result.current]).toEqual([true, false]);
    expect(created).toEqual([{ title: "My Page", x: 1030, y: 40, paramValues: [], kind: "file" }]);
  });

  it("a read-only workspace shows no overlay and adds nothing", async () => {
    bridge = installBridge();
    const { hook, created, joined } = setUp(false);
    await flush();
    const at = { paths: ["/p/a.png"], position: { x: 10, y: 10 } };
    shellEvent("shell:drag-enter", at);
    shellEvent("shell:drag-drop", at);
    expect(pageDrop("dragover", { "text/uri-list": "" }).defaultPrevented).toBe(false);
    pageDrop("drop", { "text/uri-list": "https://a.test/x.png" });
    await flush();
    expect([hook.result.current, created, joined]).toEqual([false, [], []]);
  });
});
