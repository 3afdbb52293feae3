import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { suggestDisplayName, SUGGESTION_WORDS } from "../../session/displayName";
import { button } from "../../test/buttons";
import { installBridge, type FakeBridge } from "../../test/fakeBridge";
import { SettingsProvider } from "../SettingsProvider";
import { ApiTab } from "./ApiTab";
import { DisplayNameDialog } from "./DisplayNameDialog";

let bridge: FakeBridge;
afterEach(() => {
  cleanup();
  bridge.uninstall();
});

function native(stored: Record<string, string | null>, name: string, fail: string[] = []) {
  bridge = installBridge((cmd, args) => {
    if (fail.includes(cmd)) throw cmd + " failed";
    if (cmd === "get_graph_settings") return { activePresetId: "p", presets: [], paramDefs: [], edgeParamDefs: [] };
    if (cmd === "get_app_setting") return stored[args.key] ?? null;
    if (cmd === "get_display_name") return name;
    return null;
  });
}

function openTab() {
  return render(
    <SettingsProvider>
      <ApiTab />
    </SettingsProvider>,
  );
}

const tokenWrites = () => bridge.calls.filter((c) => c.cmd === "set_app_setting").map((c) => c.args);
const SUGGESTION = new RegExp(
  `^(${SUGGESTION_WORDS.adjectives.join("|")})(${SUGGESTION_WORDS.animals.join("|")})#[1-9][0-9]{3}$`,
);

describe("ApiTab", () => {
  it("shows the stored switch and port, or 57321, and the routes in order", async () => {
    for (const [stored, port] of [
      [{ api_enabled: "true", api_port: "61234" }, "61234"],
      [{}, "57321"],
    ] as const) {
      native(stored, "");
      const { container, unmount } = openTab();
      await waitFor(() => expect(container.querySelector(".api-endpoints")).not.toBeNull());
      const codes = [...container.querySelectorAll("code.api-port-value")].map((c) => c.textContent);
      expect(codes).toEqual(["Not set", port]);
      const listening = container.querySelector(".settings-toggle-desc")?.textContent ?? null;
      expect(listening).toBe("api_enabled" in stored ? `Listening on http://127.0.0.1:${port}/api` : null);
      unmount();
      bridge.uninstall();
    }
    native({}, "");
    const { container } = openTab();
    await waitFor(() => expect(container.querySelector(".api-endpoints")).not.toBeNull());
    const listed = [...container.querySelectorAll(".api-endpoint-row")].map((r) =>
      [...r.children].map((c) => c.textContent).join(" "),
    );
    expect(listed).toEqual([
      "GET /api/ping Health check",
      "GET /api/graph Full export",
      "GET /api/nodes List nodes",
      "POST /api/nodes Create node",
      "PATCH /api/nodes/:id Update node",
      "DELETE /api/nodes/:id Delete node",
      "GET /api/edges List edges",
      "GET /api/regions List regions",
      "POST /api/import Import .tessarin",
    ]);
    expect(container.querySelector(".api-endpoint-method--patch")?.textContent).toBe("PATCH");
  });

  it("stays empty when one of its four reads fails", async () => {
    native({ api_enabled: "true" }, "Ada", ["get_display_name"]);
    const { container } = openTab();
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "get_display_name")).toBe(true));
    await act(async () => {});
    expect(container.innerHTML).toBe("");
  });

  it("stores every token change at once, generated ones as 48 hex digits", async () => {
    native({ api_token: "" }, "");
    const { container } = openTab();
    await waitFor(() => expect(container.querySelector(".api-token-row")).not.toBeNull());
    const field = container.querySelector(".api-token-row input") as HTMLInputElement;
    expect(field.type).toBe("password");
    expect(button("Copy token").disabled).toBe(true);
    expect(container.querySelector(".api-token-hint")).toBeNull();
    fireEvent.click(button("Generate new token"));
    const generated = field.value;
    expect(generated).toMatch(/^[0-9a-f]{48}$/);
    expect(container.querySelector(".api-token-hint")?.textContent).toBe(
      `Python: Tessarin(token="${generated.slice(0, 8)}…")`,
    );
    for (const text of ["", "a", "ab", "abc", ""]) fireEvent.change(field, { target: { value: text } });
    const sent = [generated, "", "a", "ab", "abc", ""];
    expect(tokenWrites()).toEqual(sent.map((value) => ({ key: "api_token", value })));
    expect(container.querySelector(".api-token-hint")).toBeNull();
    fireEvent.click(button("Show token"));
    expect(field.type).toBe("text");
  });

  it("shows the confirmed name without asking again", async () => {
    native({}, "");
    const { container } = openTab();
    await waitFor(() => expect(container.querySelector(".api-endpoints")).not.toBeNull());
    fireEvent.click(button("Set name…"));
    const field = document.querySelector("#display-name-input") as HTMLInputElement;
    await waitFor(() => expect(field.value).toMatch(SUGGESTION));
    fireEvent.change(field, { target: { value: "  Ada  " } });
    const reads = bridge.calls.filter((c) => c.cmd === "get_display_name").length;
    await act(async () => fireEvent.click(button("Save")));
    expect(bridge.calls.filter((c) => c.cmd === "set_display_name").map((c) => c.args)).toEqual([{ name: "Ada" }]);
    expect(document.querySelector("#display-name-input")).toBeNull();
    expect(container.querySelector("code.api-port-value")?.textContent).toBe("Ada");
    expect(button("Edit…")).toBeTruthy();
    expect(bridge.calls.filter((c) => c.cmd === "get_display_name").length).toBe(reads);
  });
});

describe("DisplayNameDialog", () => {
  it("suggests a name for a stored name of blanks and confirms the trimmed name even when storing fails", async () => {
    native({}, "   ", ["set_display_name"]);
    const confirmed = vi.fn();
    render(<DisplayNameDialog onConfirm={confirmed} onCancel={() => {}} />);
    const field = document.querySelector("#display-name-input") as HTMLInputElement;
    await waitFor(() => expect(field.value).toMatch(SUGGESTION));
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect(field.maxLength).toBe(40);
    const form = field.form!;
    for (const blank of ["", "    "]) {
      fireEvent.change(field, { target: { value: blank } });
      expect(button("Save").disabled).toBe(true);
      fireEvent.submit(form);
    }
    fireEvent.change(field, { target: { value: "x".repeat(41) } });
    expect(button("Save").disabled).toBe(true);
    expect(bridge.calls.filter((c) => c.cmd === "set_display_name")).toEqual([]);
    fireEvent.change(field, { target: { value: " Grace " } });
    await act(async () => fireEvent.submit(form));
    expect(confirmed).toHaveBeenCalledWith("Grace");
  });
});

describe("suggestDisplayName", () => {
  it("runs an adjective and an animal together, then # and 1000 to 9999", () => {
    expect(suggestDisplayName(() => 0)).toBe("BriskOtter#1000");
    expect(suggestDisplayName(() => 0.99999)).toBe("PluckyVireo#9999");
    for (let i = 0; i < 200; i++) expect(suggestDisplayName()).toMatch(SUGGESTION);
  });
});
