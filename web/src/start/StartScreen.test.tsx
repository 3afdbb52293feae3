import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { RecentProjectInfo, TabInfo } from "../api/types";
import { TabsProvider } from "../tabs/TabsProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { StartScreen } from "./StartScreen";

const recent = (name: string, missing = false): RecentProjectInfo => ({ name, path: `/p/${name}.tessarin`, missing });

describe("StartScreen", () => {
  let bridge: FakeBridge;
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  function show(tabs: TabInfo[], list: RecentProjectInfo[], answers: Record<string, unknown> = {}) {
    bridge = installBridge((cmd) => {
      const a = answers[cmd];
      if (typeof a === "function") return a();
      if (cmd in answers) return a;
      return cmd === "get_tabs" ? tabs : cmd === "get_recent_projects" ? list : null;
    });
    render(
      <TabsProvider>
        <StartScreen onNewProject={() => {}} onOpenProject={() => {}} />
      </TabsProvider>,
    );
  }
  const note = () => document.querySelector(".start-screen__note")?.textContent ?? null;

  it("shows an open tab's recent path once, as the open tab, and does not count it missing", async () => {
    const open: TabInfo = {
      id: "t",
      name: "Open",
      savePath: "/p/Open.tessarin",
      order: 0,
      isActive: false,
      dirty: false,
    };
    show([open], [recent("Open", true), recent("Gone", true), recent("Here")]);
    await screen.findByText("Gone");
    const rows = [...document.querySelectorAll(".start-screen__recent-row")];
    expect(rows.map((r) => [r.className, r.textContent])).toEqual([
      ["start-screen__recent-row start-screen__recent-row--open", "Open/p/Open.tessarin"],
      ["start-screen__recent-row start-screen__recent-row--missing", "GoneNot found"],
      ["start-screen__recent-row", "Here/p/Here.tessarin"],
    ]);
    expect((rows[1] as HTMLButtonElement).disabled).toBe(true);
    expect((rows[1] as HTMLElement).title).toBe("File not found: /p/Gone.tessarin");
    expect(screen.getAllByTitle("Locate the moved file")).toHaveLength(1);
    expect(note()).toBe("1 recent project could not be found (moved or deleted).");
  });

  it("counts several missing projects, and says when there is nothing", async () => {
    show([], [recent("a", true), recent("b", true), recent("c", true)]);
    await screen.findByText("a");
    expect(note()).toBe("3 recent projects could not be found (moved or deleted).");
    cleanup();
    bridge.uninstall();
    show([], []);
    await screen.findByText("No recent projects");
    expect(note()).toBeNull();
  });

  it("opens a row, and removes one from the list even when the command fails", async () => {
    show([], [recent("a"), recent("b")], {
      remove_recent_project: () => {
        throw "gone";
      },
    });
    await screen.findByText("b");
    fireEvent.click(screen.getAllByTitle("Remove from recents")[1]);
    expect(screen.queryByText("b")).toBeNull();
    fireEvent.click(screen.getByText("a"));
    await waitFor(() =>
      expect(bridge.calls.at(-1)).toEqual({ cmd: "open_path_as_tab", args: { path: "/p/a.tessarin" } }),
    );
    expect(document.querySelector(".start-screen__recent-row--loading")?.textContent).toBe("a/p/a.tessarin");
    expect((screen.getByTitle("Remove from recents") as HTMLButtonElement).disabled).toBe(true);
  });

  it("locates a moved file: opens the chosen path, then drops the old one", async () => {
    show([], [recent("a", true)], { "shell:dialog_open": "/new/a.tessarin" });
    fireEvent.click(await screen.findByTitle("Locate the moved file"));
    await waitFor(() => expect(bridge.calls.at(-1)?.cmd).toBe("remove_recent_project"));
    expect(bridge.calls.slice(-3)).toEqual([
      {
        cmd: "shell:dialog_open",
        args: { multiple: false, filters: [{ name: "Tessarin Project", extensions: ["tessarin"] }] },
      },
      { cmd: "open_path_as_tab", args: { path: "/new/a.tessarin" } },
      { cmd: "remove_recent_project", args: { path: "/p/a.tessarin" } },
    ]);
  });
});
