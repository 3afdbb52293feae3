import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import type { TabInfo } from "../api/types";
import type { SessionProviderProps } from "../session/SessionProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { ErrorBoundary } from "./ErrorBoundary";
import { Root } from "./Root";

const TAB: TabInfo = { id: "t1", name: "Project 1", savePath: null, order: 0, isActive: true, dirty: false };

// A stand-in host on loopback: answers GET /api/graph with the status the test sets.
let server: Server;
let base: string;
let status = 200;
const seen: (string | undefined)[] = [];
beforeAll(async () => {
  server = createServer((req, res) => {
    seen.push(req.headers.authorization);
    res.setHeader("Access-Control-Allow-Origin", "*");
    res.writeHead(status, { "Content-Type": "application/json" });
    res.end(JSON.stringify({ settings: { presetName: "Host", paramDefs: [], edgeParamDefs: [] }, nodes: [] }));
  });
  await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((r) => server.close(() => r())));

describe("RootContent", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  function guestSession(graph: MemoryGraph): SessionProviderProps {
    return {
      initial: {
        role: "guest",
        name: "Ada",
        token: "ABCD-EFGH-JKMN",
        access: "editor",
        fingerprint: "ff",
        localBase: base + "/",
        address: "192.168.1.5:57400",
      },
      connect: (addresses) => ({ ...addresses, graphApi: graph.api, subscribeChanges: () => () => {} }),
    };
  }

  it.each([
    [
      401,
      "Connecting to 192.168.1.5:57400… — Join token rejected — double-check the code from the host (it’s case-sensitive, and a fresh one is generated if they re-open the Host dialog).",
    ],
    [403, "Connecting to 192.168.1.5:57400… — The host blocked the connection."],
    [500, "Connecting to 192.168.1.5:57400… — Couldn’t load the session (HTTP 500)."],
  ])("a guest refused with %i sees the connecting screen and why", async (code, text) => {
    status = code;
    bridge = installBridge((cmd) => (cmd === "get_tabs" ? [TAB] : null));
    render(<Root session={guestSession(new MemoryGraph())} />);
    await waitFor(() => expect(document.querySelector(".app-loading__text")?.textContent).toBe(text));
    expect(seen.at(-1)).toBe("Bearer ABCD-EFGH-JKMN");
  });

  it("the connecting screen's Leave ends the session and shows the local tab", async () => {
    status = 500;
    bridge = installBridge((cmd) => (cmd === "get_tabs" ? [TAB] : cmd.startsWith("get_all_") ? [] : null));
    render(<Root session={guestSession(new MemoryGraph())} />);
    (await screen.findByRole("button", { name: "Leave" })).click();
    await waitFor(() => expect(document.querySelector(".tab-bar__tab-name")?.textContent).toBe("Project 1"));
    const sessionCalls = bridge.calls
      .map((c) => c.cmd)
      .filter((cmd) => cmd.includes("session") || cmd.includes("bridge"));
    expect(sessionCalls).toEqual(["stop_guest_bridge"]);
  });

  it("a guest whose settings arrive works on the host's graph, without a tab bar or graph commands", async () => {
    status = 200;
    bridge = installBridge((cmd) => (cmd === "get_tabs" ? [TAB] : null));
    const graph = new MemoryGraph();
    graph.nodes = [makeNode("h")];
    render(<Root session={guestSession(graph)} />);
    await waitFor(() => expect(document.querySelector(".canvas-slot")).not.toBeNull());
    expect(document.querySelector(".tab-bar")).toBeNull();
    expect(graph.callsOf("getAllNodes")).toHaveLength(1);
    await new Promise((r) => setTimeout(r, 100));
    // Only the local side's own settings (notes, build info) and the quit guard's
    // hold on the window's close go to the native side.
    const local = new Set(["get_tabs", "get_app_setting", "get_build_info", "shell:close_handler"]);
    expect(bridge.calls.map((c) => c.cmd).filter((cmd) => !local.has(cmd))).toEqual([]);
  });

  it("shows the start screen without an active tab, and the workspace with one", async () => {
    bridge = installBridge((cmd) => (cmd === "get_tabs" ? [] : cmd === "get_recent_projects" ? [] : null));
    render(<Root />);
    await screen.findByText("No recent projects");
    cleanup();
    bridge.uninstall();
    bridge = installBridge((cmd) => (cmd === "get_tabs" ? [TAB] : cmd.startsWith("get_all_") ? [] : null));
    render(<Root />);
    await waitFor(() => expect(document.querySelector(".canvas-slot")).not.toBeNull());
    expect(document.querySelector(".tab-bar__tab-name")?.textContent).toBe("Project 1");
  });
});

describe("ErrorBoundary", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  it("shows its card and reports the error once, with the component stack", async () => {
    bridge = installBridge();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    function Broken(): never {
      const e = new Error("boom");
      // WebKit's form: frames only, without "name: message".
      e.stack = "Broken@index.js:1:2";
      throw e;
    }
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("heading").textContent).toBe("Something went wrong");
    expect(document.querySelector(".error-boundary__msg")?.textContent).toBe("boom");
    expect(screen.getByText(/couldn't render\. Your saved projects aren't affected/)).toBeTruthy();
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    const message = (bridge.calls[0].args as { message: string }).message;
    expect(message).toMatch(/^ErrorBoundary: Error: boom\nBroken@index\.js:1:2\n[\s\S]*Broken/);
    expect(error).toHaveBeenCalledWith(message);
  });
});
