import { afterEach, describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { Frame } from "./Frame";

describe("Frame", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("shows the application's name and the build the bridge reports", async () => {
    bridge = installBridge((cmd) => (cmd === "get_build_info" ? { version: "0.9.13", buildDate: "2026-06-16" } : null));
    render(<Frame />);
    expect(screen.getByRole("heading").textContent).toBe("Tessarin");
    expect((await screen.findByText("Version 0.9.13 (2026-06-16)")).dataset.testid).toBe("build-info");
  });

  it("says so when the bridge refuses", async () => {
    bridge = installBridge(() => {
      throw "Command get_build_info not found";
    });
    render(<Frame />);
    await screen.findByText("Native bridge unavailable: Command get_build_info not found");
  });
});
