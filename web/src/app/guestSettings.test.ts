import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { bringsSettings, useGuestSettings } from "./guestSettings";

describe("the guest's settings", () => {
  let server: Server;
  let base = "";
  let presetName = "Macro Economics";
  // The host's change stream, as the session hands it to the workspace.
  const listeners = new Set<(data: string) => void>();
  const subscribe = (onChange: (data: string) => void) => {
    listeners.add(onChange);
    return () => listeners.delete(onChange);
  };
  const notice = (data: string) => listeners.forEach((l) => l(data));

  beforeEach(async () => {
    server = createServer((_req, res) => {
      res.setHeader("Access-Control-Allow-Origin", "*");
      res.end(JSON.stringify({ settings: { presetName, paramDefs: [], edgeParamDefs: [] } }));
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterEach(() => new Promise((resolve) => server.close(resolve)));

  it.each([
    ['{"kind":"graph","action":"reloaded"}', true],
    ['{"kind":"settings","action":"updated"}', true],
    ['{"kind":"graph","action":"changed"}', false],
    ['{"kind":"node","action":"updated"}', false],
    ["not json", false],
  ])("the notice %s may bring other settings: %s", (data, brings) => {
    expect(bringsSettings(data)).toBe(brings);
  });

  it("reads the host's settings again after an import there, and keeps an unchanged answer", async () => {
    presetName = "Macro Economics";
    const { result, unmount } = renderHook(() => useGuestSettings(base, "tok", subscribe));
    await waitFor(() => expect(result.current.seed?.presetName).toBe("Macro Economics"));
    const first = result.current.seed;

    notice('{"kind":"graph","action":"changed"}');
    notice('{"kind":"settings","action":"updated"}');
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(result.current.seed).toBe(first);

    presetName = "System Behavior";
    notice('{"kind":"graph","action":"reloaded"}');
    await waitFor(() => expect(result.current.seed?.presetName).toBe("System Behavior"));
    unmount();
    expect(listeners.size).toBe(0);
  });
});
