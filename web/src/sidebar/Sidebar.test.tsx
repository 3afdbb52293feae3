import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { button, buttonNames, buttons, hasButton } from "../test/buttons";
import type { TesEdge, TesNode, TesRegion } from "../api/types";
import { SettingsProvider } from "../settings/SettingsProvider";
import { makeEdge, makeNode, makeRegion } from "../test/memoryGraphApi";
import { edgeDef, edgeValue, nodeDef, nodeValue, option } from "../test/presetFixtures";
import { WorkspaceStore } from "../store/workspaceStore";
import { Sidebar, type SidebarProps } from "./Sidebar";

const workspace = new WorkspaceStore();

afterEach(cleanup);

const nine = Array.from({ length: 9 }, (_, i) => option("kind", `k${i}`, `K${i}`));
const settings = {
  presetName: "P",
  paramDefs: [
    nodeDef("status", "Status", [option("status", "open", "Open", "#ff8800"), option("status", "done", "Done")]),
    nodeDef("kind", "Kind", nine),
  ],
  edgeParamDefs: [
    edgeDef("pol", "Polarity", [option("pol", "plus", "Reinforcing", "#00ff00")], {
      paramType: "select_color",
    }),
  ],
};

// Region R holds a and b; c and d lie outside; e is tagged.
const region = makeRegion("r", { title: "Harbour", x: 0, y: 0, width: 600, height: 200 });
const far = makeRegion("far", { title: "Far", x: 9000, y: 0 });
const graph = {
  nodes: [
    makeNode("a", { title: "Apple", x: 0, y: 0, paramValues: [nodeValue("a", "status", "open")] }),
    makeNode("b", { title: "Banana", x: 300, y: 0 }),
    makeNode("c", { title: "Cherry", x: 2000, y: 0 }),
    makeNode("d", { title: "Date", x: 3000, y: 0 }),
    makeNode("e", { title: "Elder", x: 4000, y: 0, tags: ["tree"] }),
  ],
  edges: [makeEdge("e1", "b", "c", { paramValues: [edgeValue("e1", "pol", "plus")] })],
  regions: [region, far],
};

function setup(over: Partial<SidebarProps> & { nodes?: TesNode[]; edges?: TesEdge[]; regions?: TesRegion[] } = {}) {
  const props: SidebarProps = {
    ...graph,
    selectedNodeId: null,
    selectedRegionId: null,
    onSelectNode: vi.fn(),
    onSelectRegion: vi.fn(),
    onHighlight: vi.fn(),
    onScrollToNode: vi.fn(),
    viewCommands: workspace,
    graphNotes: "",
    onNotesChange: vi.fn(),
    ...over,
  };
  const view = render(
    <SettingsProvider seed={settings}>
      <Sidebar {...props} />
    </SettingsProvider>,
  );
  const rerender = (next: Partial<SidebarProps>) =>
    view.rerender(
      <SettingsProvider seed={settings}>
        <Sidebar {...props} {...next} />
      </SettingsProvider>,
    );
  return { props, rerender };
}

const search = (text: string) => fireEvent.change(screen.getByPlaceholderText("Search…"), { target: { value: text } });
const count = () => document.querySelector(".sidebar__count")!.textContent;
const listText = () =>
  Array.from(document.querySelectorAll(".sidebar__list button, .sidebar__list .sidebar__empty"))
    .map((b) => b.textContent)
    .filter((t) => t !== "");
/** After the frame that shows the list's answer, when the canvas is told. */
const listAnswered = () => act(() => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0))));
const press = (name: string, container?: ParentNode) => fireEvent.click(button(name, container));
const scrolled = (fn: unknown) => (fn as ReturnType<typeof vi.fn>).mock.calls.map(([n]) => (n as TesNode).id);

describe("Sidebar", () => {
  it("lists regions with their nodes, then Other Nodes, and the plain count line", () => {
    setup();
    expect(listText()).toEqual(["Harbour", "Apple", "Banana", "Far", "Other Nodes", "Cherry", "Date", "Elder"]);
    expect(count()).toBe("5 nodes · 2 regions");
  });

  it("narrows by search, highlights the listed nodes and counts listed of total", async () => {
    const { props } = setup();
    search("an");
    expect(listText()).toEqual(["Harbour", "Banana"]);
    expect(count()).toBe("1 / 5 nodes · 1 / 2 regions");
    await listAnswered();
    expect(props.onHighlight).toHaveBeenLastCalledWith(["b"]);
    search("");
    await listAnswered();
    expect(props.onHighlight).toHaveBeenLastCalledWith([]);
  });

  it("tells the canvas after the list has answered, once for keys typed before, nothing for the same nodes", async () => {
    const { props } = setup();
    await listAnswered();
    const calls = () => vi.mocked(props.onHighlight).mock.calls.length;
    const first = calls();
    search("b");
    search("ba");
    // The list answers each key at once; the canvas is told of the last listing only, later.
    expect(listText()).toEqual(["Harbour", "Banana"]);
    expect(calls()).toBe(first);
    await listAnswered();
    expect(props.onHighlight).toHaveBeenLastCalledWith(["b"]);
    expect(calls()).toBe(first + 1);
    search("ban");
    await listAnswered();
    expect(calls()).toBe(first + 1);
    search("bx");
    await listAnswered();
    expect(props.onHighlight).toHaveBeenLastCalledWith([]);
    expect(calls()).toBe(first + 2);
  });

  it("steps the match cursor over the sorted list; search resets it, the tag filter does not", () => {
    const { props } = setup();
    press("# Edges");
    search("e"); // all five ("Reinforcing" on Banana's edge); Banana and Cherry have an edge and sort first
    press("Next match");
    press("Next match");
    press("Previous match");
    expect(scrolled(props.onScrollToNode)).toEqual(["c", "a", "c"]);
    press("Filters");
    press("tree", screen.getByText("Tags").parentElement!);
    expect(listText()).toEqual(["Elder"]);
    press("All", screen.getByText("Tags").parentElement!);
    press("Next match");
    expect(scrolled(props.onScrollToNode).at(-1)).toBe("a");
    search("e ");
    search("e");
    press("Next match");
    expect(scrolled(props.onScrollToNode).at(-1)).toBe("c");
  });

  it("shows 7 chips and +2, then all 9 and Less; a chosen coloured chip takes its colour; the dot ignores search", () => {
    setup();
    search("a");
    press("Filters");
    const dot = () => document.querySelector(".sidebar__filter-active-dot");
    expect(dot()).toBeNull();
    const kind = screen.getByText("Kind").parentElement!;
    expect(buttonNames(kind)).toEqual(["All", ...nine.slice(0, 7).map((o) => o.label), "+2"]);
    press("+2", kind);
    expect(buttons(kind)).toHaveLength(11);
    expect(hasButton("Less", kind)).toBe(true);
    const open = button("Open", screen.getByText("Status").parentElement!);
    fireEvent.click(open);
    expect(open.getAttribute("style")).toContain("background: rgba(255, 136, 0, 0.2)");
    expect(dot()).not.toBeNull();
    expect(listText()).toEqual(["Harbour", "Apple", "Far"]);
    fireEvent.click(open);
    expect(dot()).toBeNull();
  });

  it("lists both ends of an edge whose option label matches the search", () => {
    setup();
    search("reinf");
    expect(listText()).toEqual(["Harbour", "Banana", "Other Nodes", "Cherry"]);
  });

  it("lists a region by its title without nodes; a filter without search lists every region", () => {
    setup();
    search("far");
    expect(listText()).toEqual(["Far"]);
    expect(count()).toBe("0 / 5 nodes · 1 / 2 regions");
    search("");
    press("Filters");
    press("tree");
    expect(listText()).toEqual(["Harbour", "Far", "Other Nodes", "Elder"]);
  });

  it("a collapsed region shows its nodes while filtering; collapsed Other Nodes still lists its nodes without regions", () => {
    setup();
    fireEvent.click(button("Collapse", screen.getByText("Harbour").closest(".hierarchy-row")!));
    press("Other Nodes");
    expect(listText()).toEqual(["Harbour2", "Far", "Other Nodes3"]);
    search("r"); // Banana through its edge's "Reinforcing"; Cherry and Elder in no region
    expect(listText()).toEqual(["Harbour1", "Banana", "Far", "Other Nodes2"]);
    search("erry");
    expect(listText()).toEqual(["Cherry"]);
  });

  it("shows the empty texts", () => {
    setup({ nodes: [], edges: [], regions: [] });
    expect(listText()).toEqual(["No nodes yet — add one to get started"]);
    cleanup();
    setup();
    search("zzz");
    expect(listText()).toEqual(["No nodes match this filter"]);
  });

  it("reports choices, notes and focuses the search on the trigger", () => {
    const { props } = setup({ selectedNodeId: "b", selectedRegionId: "r" });
    expect(button("Banana").className).toContain("node-list-item--active");
    expect(screen.getByText("Harbour").closest(".hierarchy-row")!.className).toContain("hierarchy-row--active");
    press("Banana");
    expect(props.onSelectNode).toHaveBeenCalledWith(graph.nodes[1]);
    press("Far");
    expect(props.onSelectRegion).toHaveBeenCalledWith(far);
    press("Graph Notes");
    fireEvent.change(screen.getByPlaceholderText("Notes about this graph…"), { target: { value: "abc" } });
    expect(props.onNotesChange).toHaveBeenCalledWith("abc");
    expect(document.activeElement).not.toBe(screen.getByPlaceholderText("Search…"));
    act(() => workspace.focusSearch());
    expect(document.activeElement).toBe(screen.getByPlaceholderText("Search…"));
  });

  it("shows the statistics with the first most connected node", () => {
    setup();
    press("Graph Stats");
    const rows = Array.from(document.querySelectorAll(".sidebar__stats > .stats-row")).map((r) => r.textContent);
    expect(rows).toEqual(["Nodes5", "Edges1", "Regions2", "Avg edges/node0.4", "Most connectedBanana (1)"]);
    const sections = Array.from(document.querySelectorAll(".stats-section-label")).map((s) => s.textContent);
    expect(sections).toEqual(["Status", "Kind", "Polarity edges"]);
  });

  it("puts a long list's rows on the page near the scrolled part only, as tall as the whole list", async () => {
    // Region R holds the first 100; 2,000 lie outside it.
    const many = Array.from({ length: 2100 }, (_, i) =>
      makeNode(`n${i}`, { title: `Node ${i}`, x: i < 100 ? 0 : 5000, y: i * 10 }),
    );
    const r = makeRegion("r", { title: "Harbour", x: -100, y: -100, width: 400, height: 1200 });
    setup({ nodes: many, edges: [], regions: [r] });
    const list = document.querySelector<HTMLElement>(".sidebar__list")!;
    const titles = () => Array.from(list.querySelectorAll(".node-list-item__title")).map((t) => t.textContent);
    const spacers = () =>
      Array.from(list.querySelectorAll<HTMLElement>("div[aria-hidden]")).reduce(
        (h, d) => h + parseFloat(d.style.height),
        0,
      );
    expect(titles().length).toBeLessThan(200);
    expect(titles().slice(0, 2)).toEqual(["Node 0", "Node 1"]);
    // Two header lines (the region and Other Nodes) and every node's row or spacer: 2,102 lines of 25 px.
    expect(spacers() + titles().length * 25).toBe(2100 * 25);
    // Scrolled to the end, the last rows are there.
    Object.defineProperty(list, "scrollTop", { value: 2102 * 25 - 600, configurable: true });
    fireEvent.scroll(list);
    await act(() => new Promise((done) => requestAnimationFrame(() => done(null))));
    expect(titles()).toContain("Node 2099");
    expect(titles()).not.toContain("Node 0");
    expect(spacers() + titles().length * 25).toBe(2100 * 25);
    // Shown again, the list is a new element, followed as the first one was.
    press("Nodes");
    press("Nodes");
    const again = document.querySelector<HTMLElement>(".sidebar__list")!;
    expect(again).not.toBe(list);
    Object.defineProperty(again, "scrollTop", { value: 1000 * 25, configurable: true });
    fireEvent.scroll(again);
    await act(() => new Promise((done) => requestAnimationFrame(() => done(null))));
    expect(Array.from(again.querySelectorAll(".node-list-item__title")).map((t) => t.textContent)).toContain(
      "Node 1000",
    );
  });
});
