import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/react";
import { SettingsProvider } from "../settings/SettingsProvider";
import { makeNode } from "../test/memoryGraphApi";
import { timelineNodes } from "./timeline";
import { TimelinePanel } from "./TimelinePanel";

afterEach(cleanup);

const dated = (id: string, eventDate: string | null) => makeNode(id, { eventDate, title: `T ${id}` });

describe("timeline order", () => {
  it.each([
    ["text order, not date order", [dated("a", "2023-9-30"), dated("b", "2023-10-01")], ["b", "a"]],
    ["equal dates keep the list order", [dated("c", "2024"), dated("a", "2023"), dated("b", "2024")], ["a", "c", "b"]],
    ["undated nodes are left out", [dated("a", null), dated("b", ""), dated("c", "2020-01-01")], ["c"]],
  ])("%s", (_name, nodes, ids) => {
    expect(timelineNodes(nodes).map((n) => n.id)).toEqual(ids);
  });
});

describe("TimelinePanel", () => {
  const show = (nodes = [dated("a", "2023-9-30"), dated("b", "2023-10-01"), dated("c", null)]) => {
    const onNavigate = vi.fn();
    const view = render(
      <SettingsProvider seed={{ presetName: "P", paramDefs: [], edgeParamDefs: [] }}>
        <TimelinePanel nodes={nodes} onNavigateToNode={onNavigate} />
      </SettingsProvider>,
    );
    return { view, onNavigate };
  };

  it("lists the dated nodes in order and opens the one pressed", () => {
    const { view, onNavigate } = show();
    const buttons = Array.from(view.container.querySelectorAll<HTMLButtonElement>(".timeline-node"));
    expect(buttons.map((b) => b.title)).toEqual(["2023-10-01 — T b", "2023-9-30 — T a"]);
    expect(buttons[1].querySelector(".timeline-node__date")?.textContent).toBe("2023-9-30");
    fireEvent.click(buttons[1]);
    expect(onNavigate).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }));
  });

  it("says so when no node has a date", () => {
    const { view } = show([dated("a", null)]);
    const empty = view.container.querySelector(".timeline-panel--empty");
    expect(empty?.textContent).toBe("No nodes with event dates to show");
    expect(empty?.className).toBe("timeline-panel timeline-panel--empty");
  });
});
