import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GraphCanvas } from "../canvas/GraphCanvas";
import { SettingsProvider } from "../settings/SettingsProvider";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import { InWorkspace, workspaceHandles } from "../test/workspaceFixture";
import { FakeSocket } from "../test/fakeSocket";
import { PresenceProvider } from "./PresenceProvider";

const SEED = { activePresetId: "p", presets: [], paramDefs: [], edgeParamDefs: [] };

async function canvas(inSession: boolean) {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("n1"), makeNode("n2", { x: 400 })];
  graph.edges = [makeEdge("e1", "n1", "n2")];
  graph.regions = [makeRegion("r1", { x: -600 })];
  const handles = await workspaceHandles(graph, { inSession });
  return (
    <SettingsProvider seed={SEED}>
      <PresenceProvider enabled={inSession} wsUrl="ws://127.0.0.1:4100/ws?token=T" name="Me" selection={[]}>
        <InWorkspace handles={handles}>
          <GraphCanvas />
        </InWorkspace>
      </PresenceProvider>
    </SettingsProvider>
  );
}

beforeEach(() => {
  FakeSocket.made = [];
  vi.stubGlobal("WebSocket", FakeSocket);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("presence on the canvas", () => {
  it("rings what a peer selected in its colour and draws its pointer", async () => {
    const { container } = render(await canvas(true));
    act(() => FakeSocket.last().receive({ id: "ana", name: "Ana", color: "#56c2c2", x: 10, y: 20, sel: ["n1", "r1"] }));
    const item = (id: string) => container.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`)!;
    expect(item("n1").classList.contains("node--remote-selected")).toBe(true);
    expect(item("n1").style.getPropertyValue("--remote-sel-color")).toBe("#56c2c2");
    expect(item("r1").classList.contains("region--remote-selected")).toBe(true);
    expect(item("n2").classList.contains("node--remote-selected")).toBe(false);
    expect(container.querySelector(".presence-cursor")?.textContent).toBe("Ana");
  });

  it("reports pointer moves over the canvas only", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const { container } = render(await canvas(true));
    const socket = FakeSocket.last();
    act(() => socket.open());
    vi.setSystemTime(Date.now() + 100);
    fireEvent.mouseMove(container.querySelector(".react-flow__pane")!, { clientX: 30, clientY: 40 });
    fireEvent.mouseMove(document.body, { clientX: 50, clientY: 60 });
    expect(socket.sent.slice(1)).toEqual([{ name: "Me", x: 30, y: 40, sel: [], marquee: null }]);
  });

  it("draws no peers outside a session", async () => {
    const { container } = render(await canvas(false));
    expect(FakeSocket.made).toEqual([]);
    expect(container.querySelector(".react-flow__node")).not.toBeNull();
    expect(container.querySelector(".presence-cursor")).toBeNull();
  });
});
