import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { NodeParamDef, UpdateNodeInput } from "../../api/types";
import { SettingsProvider } from "../../settings/SettingsProvider";
import { GraphStore } from "../../store/graphStore";
import { button, hasButton } from "../../test/buttons";
import { makeNode, MemoryGraph } from "../../test/memoryGraphApi";
import { nodeDef, nodeValue, option } from "../../test/presetFixtures";
import { bulkNodeIds } from "./bulkEdit";
import { BulkEditPanel } from "./BulkEditPanel";

afterEach(cleanup);

const status = nodeDef("status", "Status", [option("status", "low", "Low"), option("status", "high", "High")], {
  showOnCardDefault: false,
});
const phase = nodeDef("phase", "Phase", [option("phase", "one", "One")], { paramType: "select_color" });
const owner = nodeDef("owner", "Owner", [], { paramType: "text" });

const entry = (nodeId: string, defId: string, value: string | null, isEnabled: boolean, showOnCard: boolean) => ({
  ...nodeValue(nodeId, defId, value, isEnabled),
  showOnCard,
});

async function setup(defs: NodeParamDef[] = [status, phase, owner], onAutoWire?: () => void) {
  const graph = new MemoryGraph();
  graph.nodes = [
    makeNode("a", {
      tags: ["keep"],
      description: "d",
      paramValues: [entry("a", "status", "low", false, false), entry("a", "owner", "Ann", true, true)],
    }),
    makeNode("b", { paramValues: [entry("b", "status", null, true, true), entry("b", "phase", "one", false, true)] }),
    makeNode("c", { x: 5, y: 6 }),
  ];
  const store = new GraphStore(graph.api, false);
  await store.start();
  const view = render(
    <SettingsProvider seed={{ presetName: "P", paramDefs: defs, edgeParamDefs: [] }}>
      <BulkEditPanel nodeIds={["a", "b", "c"]} store={store} readOnly={false} onAutoWire={onAutoWire} />
    </SettingsProvider>,
  );
  const choose = (id: string, value: string) =>
    fireEvent.change(view.container.querySelector(`#${id}`)!, { target: { value } });
  const apply = async () => {
    graph.calls = [];
    await act(async () => {
      fireEvent.click(button("Apply to 3 nodes"));
    });
    return graph.callsOf("updateNode").map((c) => c[0] as UpdateNodeInput);
  };
  return { graph, store, view, choose, apply };
}

const values = (input: UpdateNodeInput) =>
  (input.paramValues ?? []).map((v) => [v.paramDefId, v.value, v.isEnabled, v.showOnCard]);

describe("BulkEditPanel", () => {
  it("writes the chosen option, or null for Clear, into the chosen field only", async () => {
    const { store, view, choose, apply } = await setup();
    expect(view.container.querySelector(".detail-panel__title")?.textContent).toBe("3 nodes selected");
    expect(button("Apply to 3 nodes").disabled).toBe(true);
    choose("bulk-field", "status");
    choose("bulk-value", "high");
    // The store's current position is written, not the one at opening.
    await store.updatePositions([{ id: "c", x: 50, y: 60 }]);

    const set = await apply();
    expect(set.map((i) => [i.id, i.x, i.y])).toEqual([
      ["a", 0, 0],
      ["b", 0, 0],
      ["c", 50, 60],
    ]);
    expect(set.map(values)).toEqual([
      [
        ["status", "high", false, false],
        ["owner", "Ann", true, true],
      ],
      [
        ["status", "high", true, true],
        ["phase", "one", false, true],
      ],
      [["status", "high", true, false]],
    ]);
    expect(set[0]).toMatchObject({ title: "a", description: "d", tags: ["keep"] });

    choose("bulk-value", "");
    const cleared = await apply();
    expect(cleared.map(values)).toEqual([
      [
        ["status", null, false, false],
        ["owner", "Ann", true, true],
      ],
      [
        ["status", null, true, true],
        ["phase", "one", false, true],
      ],
      [],
    ]);
  });

  it("offers the choice fields only, and a new field starts at Clear", async () => {
    const { view, choose } = await setup();
    const options = (id: string) =>
      Array.from(view.container.querySelectorAll(`#${id} option`)).map((o) => o.textContent);
    expect(options("bulk-field")).toEqual(["— Choose field —", "Status", "Phase"]);
    expect(view.container.querySelector("#bulk-value")).toBeNull();
    choose("bulk-field", "status");
    choose("bulk-value", "low");
    expect(options("bulk-value")).toEqual(["— Clear —", "Low", "High"]);
    choose("bulk-field", "phase");
    expect((view.container.querySelector("#bulk-value") as HTMLSelectElement).value).toBe("");
  });

  it("without choice fields it says so", async () => {
    const { view } = await setup([owner]);
    expect(view.container.querySelector(".detail-panel__body")?.textContent).toBe(
      "No dropdown fields defined in this preset.",
    );
    expect(button("Apply to 3 nodes").disabled).toBe(true);
  });

  it("shows Auto-Wire only where it is available", async () => {
    const wire = vi.fn();
    await setup(undefined, wire);
    fireEvent.click(button("Auto-Wire"));
    expect(wire).toHaveBeenCalledOnce();
    cleanup();
    await setup();
    expect(hasButton("Auto-Wire")).toBe(false);
  });
});

describe("bulk edit nodes", () => {
  const nodes = ["a", "b", "c"].map((id) => makeNode(id));
  it.each([
    ["the picking order when it holds several", ["c", "a"], ["a", "b", "c"], ["c", "a"]],
    ["else the canvas selection", ["c"], ["a", "b"], ["a", "b"]],
    ["regions and gone ids are left out", ["a", "r"], ["a", "r", "gone"], null],
    ["one node is no bulk edit", [], ["a"], null],
  ])("%s", (_name, pickOrder, selected, want) => {
    expect(bulkNodeIds(nodes, pickOrder, selected)).toEqual(want);
  });
});
