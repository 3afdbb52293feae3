import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { TabInfo } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { TabBar } from "./TabBar";
import { TabsProvider, useTabs } from "./TabsProvider";

const TABS: TabInfo[] = [
  { id: "a", name: "Alpha", savePath: "/p/alpha.tessarin", order: 0, isActive: true, dirty: false },
  { id: "b", name: "Beta", savePath: null, order: 1, isActive: false, dirty: false },
  { id: "c", name: "Gamma", savePath: "/p/gamma.tessarin", order: 2, isActive: false, dirty: true },
];

function Probe() {
  const { closeRequestId } = useTabs();
  return <output data-testid="request">{closeRequestId ?? ""}</output>;
}

describe("TabBar", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  // `held` answers the reads of the active tab's graph: what a never-saved tab holds.
  async function show(list = TABS, held: { nodes?: unknown[]; notes?: string } = { nodes: [{ id: "n" }] }) {
    const graph: Record<string, unknown> = {
      get_all_nodes: held.nodes ?? [],
      get_all_edges: [],
      get_all_regions: [],
      get_app_setting: held.notes ?? null,
    };
    bridge = installBridge((cmd) => (cmd === "get_tabs" || cmd === "set_tab_dirty" ? list : (graph[cmd] ?? null)));
    render(
      <TabsProvider>
        <TabBar onNewTab={() => {}} />
        <Probe />
      </TabsProvider>,
    );
    await screen.findByText(list[0].name);
    bridge.calls.length = 0;
  }
  const tabEl = (name: string) => screen.getByText(name).closest(".tab-bar__tab") as HTMLElement;
  const sent = () => bridge.calls.map((c) => [c.cmd, c.args]);

  it("shows names, the dirty mark and tooltips; a click switches only to another tab", async () => {
    await show();
    expect(tabEl("Alpha").className).toBe("tab-bar__tab tab-bar__tab--active");
    expect(tabEl("Alpha").title).toBe("/p/alpha.tessarin");
    expect(tabEl("Beta").title).toBe("Beta");
    expect(screen.getAllByTitle("Unsaved changes").map((e) => e.textContent)).toEqual(["●"]);
    fireEvent.click(tabEl("Alpha"));
    fireEvent.click(tabEl("Beta"));
    await waitFor(() => expect(sent()).toEqual([["switch_tab", { id: "b" }]]));
  });

  it.each([
    ["  Flows  ", "Enter", [["rename_tab", { id: "a", name: "Flows" }]]],
    ["Flows", "blur", [["rename_tab", { id: "a", name: "Flows" }]]],
    ["Alpha", "Enter", []],
    ["   ", "Enter", []],
    ["", "blur", []],
    ["Flows", "Escape", []],
  ])("renaming to %j with %s sends %j, once", async (text, how, calls) => {
    await show();
    fireEvent.doubleClick(tabEl("Alpha"));
    const input = screen.getByDisplayValue("Alpha");
    fireEvent.change(input, { target: { value: text } });
    if (how === "blur") fireEvent.blur(input);
    else fireEvent.keyDown(input, { key: how });
    // The input leaves the page, which blurs it: nothing more may be sent.
    fireEvent.blur(input);
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(sent()).toEqual(calls);
    expect(screen.queryByDisplayValue(text || "x")).toBeNull();
  });

  const READS = [
    ["get_all_nodes", {}],
    ["get_all_edges", {}],
    ["get_all_regions", {}],
    ["get_app_setting", { key: "graph_notes" }],
  ];

  it.each([
    ["Alpha", [["close_tab", { id: "a", deleteDb: false }]], ""],
    // Never saved, clean and inactive, holding a node: made active and asked about, not deleted at once.
    ["Beta", [["switch_tab", { id: "b" }], ...READS], "b"],
    ["Gamma", [["switch_tab", { id: "c" }]], "c"],
  ])("closing %s sends %j and leaves the request %j", async (name, calls, request) => {
    await show();
    fireEvent.click(tabEl(name).querySelector(".tab-bar__close")!);
    await waitFor(() => expect(screen.getByTestId("request").textContent).toBe(request));
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect(sent()).toEqual(calls);
  });

  it.each([
    ["a node", { nodes: [{ id: "n" }] }],
    ["graph notes", { notes: "why" }],
  ])("a never-saved active tab holding %s is asked about without a switch", async (_, held) => {
    await show([{ ...TABS[1], isActive: true }], held);
    fireEvent.click(tabEl("Beta").querySelector(".tab-bar__close")!);
    await waitFor(() => expect(screen.getByTestId("request").textContent).toBe("b"));
    expect(sent()).toEqual(READS);
  });

  it("an empty never-saved tab closes at once with its database; an inactive one gives the view back", async () => {
    await show([{ ...TABS[1], isActive: true }], { nodes: [], notes: "  " });
    fireEvent.click(tabEl("Beta").querySelector(".tab-bar__close")!);
    await waitFor(() => expect(sent()).toEqual([...READS, ["close_tab", { id: "b", deleteDb: true }]]));
    expect(screen.getByTestId("request").textContent).toBe("");
    cleanup();
    bridge.uninstall();

    await show(TABS, { nodes: [] });
    fireEvent.click(tabEl("Beta").querySelector(".tab-bar__close")!);
    await waitFor(() =>
      expect(sent()).toEqual([
        ["switch_tab", { id: "b" }],
        ...READS,
        ["close_tab", { id: "b", deleteDb: true }],
        ["switch_tab", { id: "a" }],
      ]),
    );
    expect(screen.getByTestId("request").textContent).toBe("");
  });
});
