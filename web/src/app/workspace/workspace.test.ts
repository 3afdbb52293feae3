import { describe, expect, it, vi } from "vitest";
import type { TabInfo } from "../../api/types";
import type { MenuEntry } from "../../bars/MenuBar";
import { deleteSelectedTargets } from "../../clipboard/payload";
import { makeEdge, makeNode, makeRegion } from "../../test/memoryGraphApi";
import { closeActiveTab } from "./closeActiveTab";
import { nextRoutingMode, statText, toggleExpand } from "./itemSets";
import { buildMenus, type MenuContext } from "./menus";
import { pickerPosition, regionCreatePosition, viewCentre } from "../../util/positions";
import * as sel from "../../store/selection";

const twoNodes = [makeNode("a", { x: 0, y: 0 }), makeNode("b", { x: 100, y: 50 })];

describe("creation positions", () => {
  it.each([
    ["two nodes, no converter", twoNodes, null, { x: 50, y: 25 }, { x: -110, y: -85 }],
    ["no nodes", [], null, { x: 0, y: 0 }, { x: -160, y: -110 }],
    ["with a converter", twoNodes, { x: 500, y: 300 }, { x: 400, y: 260 }, { x: -110, y: -85 }],
  ])("%s", (_name, nodes, centre, node, region) => {
    expect(viewCentre(nodes, centre)).toEqual(node);
    expect(regionCreatePosition(nodes)).toEqual(region);
  });

  it("centres a picked node only over a region", () => {
    expect(pickerPosition({ x: 10, y: 10 }, null)).toEqual({ x: 10, y: 10 });
    expect(pickerPosition({ x: 10, y: 10 }, "r")).toEqual({ x: -90, y: -30 });
  });
});

describe("selection and panels", () => {
  const node = makeNode("n");
  const region = makeRegion("r");

  it("selecting a node opens its panel and clears the edge and region", () => {
    const start = { ...sel.EMPTY_SELECTION, selectedEdgeId: "e", selectedRegionId: "r" };
    expect(sel.selectNode(start, node)).toEqual({
      selectedNodeId: "n",
      selectedEdgeId: null,
      selectedRegionId: null,
      panel: { kind: "editNode", node },
    });
  });

  it("selecting nothing clears only that kind", () => {
    const start = sel.selectRegion(sel.EMPTY_SELECTION, region);
    const withNode = { ...start, selectedNodeId: "n" };
    expect(sel.selectNode(withNode, null)).toEqual({ ...start, selectedNodeId: null });
    expect(sel.selectEdge(start, null)).toEqual(start);
  });

  it("a pane click acts only while a panel is open", () => {
    const idle = { ...sel.EMPTY_SELECTION, selectedNodeId: "n" };
    expect(sel.paneClick(idle)).toBe(idle);
    expect(sel.paneClick(sel.selectNode(idle, node))).toEqual(sel.EMPTY_SELECTION);
  });

  it("read-only never creates from the canvas, the picker or Add Node", () => {
    const s = sel.selectNode(sel.EMPTY_SELECTION, node);
    expect(sel.createNodeAt(s, { x: 1, y: 2 }, true)).toBe(s);
    expect(sel.createRegionAt(s, { x: 1, y: 2 }, true, "canvas")).toBe(s);
    expect(sel.createRegionAt(s, { x: 1, y: 2 }, true, "menu").panel.kind).toBe("createRegion");
    expect(sel.createNodeAt(s, { x: 1, y: 2 }, false)).toEqual({
      ...sel.EMPTY_SELECTION,
      panel: { kind: "createNode", position: { x: 1, y: 2 } },
    });
  });

  it("an edge that left the graph closes its panel and leaves the selection", () => {
    const edge = makeEdge("e", "a", "b");
    const onEdge = sel.selectEdge(sel.EMPTY_SELECTION, edge);
    expect(sel.dropMissingEdge(onEdge, [edge])).toBe(onEdge);
    expect(sel.dropMissingEdge(onEdge, [makeEdge("f", "a", "b")])).toEqual(sel.EMPTY_SELECTION);
    // Another item's panel stays; only the stale edge id goes.
    const onNode = { ...sel.selectNode(sel.EMPTY_SELECTION, node), selectedEdgeId: "e" };
    expect(sel.dropMissingEdge(onNode, [])).toEqual(sel.selectNode(sel.EMPTY_SELECTION, node));
  });
});

describe("toggle expand", () => {
  it("without targets flips the default", () => {
    expect(toggleExpand([], new Map([["a", true]]), new Set(), true)).toEqual({ flipDefault: true });
  });

  it("expands a mixed selection, then collapses it", () => {
    const first = toggleExpand(["a", "b"], new Map([["a", true]]), new Set(), false);
    expect(first).toEqual({
      flipDefault: false,
      overrides: new Map([
        ["a", true],
        ["b", true],
      ]),
    });
    if (first.flipDefault) throw new Error("unreachable");
    const second = toggleExpand(["a", "b"], first.overrides, new Set(), false);
    expect(second).toEqual({
      flipDefault: false,
      overrides: new Map([
        ["a", false],
        ["b", false],
      ]),
    });
  });

  it("counts an expand-pinned node without override as expanded", () => {
    expect(toggleExpand(["a"], new Map(), new Set(["a"]), false)).toEqual({
      flipDefault: false,
      overrides: new Map([["a", false]]),
    });
  });
});

describe("targets", () => {
  it("Delete Selected splits regions out of the node targets", () => {
    const regions = [makeRegion("r")];
    const base = { selectedNodeId: null, selectedEdgeId: null, selectedRegionId: null };
    expect(deleteSelectedTargets({ ...base, canvas: { nodeIds: ["a", "r"], edgeIds: ["e"] } }, regions)).toEqual({
      nodeIds: ["a"],
      edgeIds: ["e"],
      regionIds: ["r"],
    });
    expect(
      deleteSelectedTargets(
        { ...base, selectedEdgeId: "e", selectedRegionId: "r", canvas: { nodeIds: [], edgeIds: [] } },
        regions,
      ),
    ).toEqual({ nodeIds: [], edgeIds: ["e"], regionIds: ["r"] });
  });
});

describe("menus and texts", () => {
  const none = () => {};
  function menus(over: Partial<MenuContext>) {
    const actions = new Proxy({}, { get: () => none }) as MenuContext["actions"];
    return buildMenus({
      tabCount: 2,
      savePath: null,
      nodeCount: 1,
      anythingSelected: false,
      nodesSelected: false,
      clipboardHasItems: false,
      session: null,
      actions,
      ...over,
    });
  }
  function entry(m: ReturnType<typeof menus>, label: string): MenuEntry {
    for (const menu of m) for (const item of menu.items) if ("label" in item && item.label === label) return item;
    throw new Error("no item " + label);
  }

  it("names Save by the save path, disables Close Tab with one tab and exports without nodes", () => {
    expect(entry(menus({ savePath: "/a.tessarin" }), "Save").shortcut).toBe("Ctrl+S");
    expect(entry(menus({}), "Save…").shortcut).toBe("Ctrl+S");
    expect(entry(menus({ tabCount: 1 }), "Close Tab").disabled).toBe(true);
    expect(entry(menus({}), "Close Tab").disabled).toBe(false);
    const empty = menus({ nodeCount: 0 });
    for (const label of ["Export as CSV…", "Copy as Mermaid", "Copy as DOT (Graphviz)", "Auto Layout ↕"])
      expect(entry(empty, label).disabled).toBe(true);
    expect(menus({ session: { role: "guest" } })[3].items).toEqual([{ label: "Leave Session", action: none }]);
  });

  it.each([
    ["bezier", "waypoints"],
    ["waypoints", "orthogonal"],
    ["orthogonal", "bezier"],
    ["straight", "bezier"],
  ])("routing after %s is %s", (mode, next) => {
    expect(nextRoutingMode(mode)).toBe(next);
  });

  it("states nodes, regions, edges and the undo count", () => {
    expect(statText(3, 1, 2, 4)).toBe("3 nodes · 1 regions · 2 edges · ↩ 4");
    expect(statText(3, 1, 2, 0)).toBe("3 nodes · 1 regions · 2 edges");
  });
});

describe("closeActiveTab", () => {
  const tab = (id: string, over: Partial<TabInfo> = {}): TabInfo => ({
    id,
    name: id,
    savePath: null,
    order: 0,
    isActive: false,
    dirty: false,
    ...over,
  });

  it("goes through the asking close, and does nothing with one tab", async () => {
    const asked = vi.fn(() => Promise.resolve());
    const active = tab("b", { isActive: true });
    await closeActiveTab([active], active, asked);
    expect(asked).not.toHaveBeenCalled();
    await closeActiveTab([tab("a"), active], active, asked);
    expect(asked).toHaveBeenCalledWith("b");
  });
});
