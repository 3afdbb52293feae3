import { describe, expect, it } from "vitest";
import { parseExpandSwitch, parseOnSwitch, parseRoutingMode } from "./switches";

describe("switch parsing", () => {
  it.each([
    ["bezier", "bezier"],
    ["orthogonal", "orthogonal"],
    ["waypoints", "waypoints"],
    ["Bezier", "orthogonal"],
    ["straight", "orthogonal"],
    ["", "orthogonal"],
    [null, "orthogonal"],
  ] as const)("edge_routing_mode %j read over orthogonal gives %s", (stored, mode) => {
    expect(parseRoutingMode(stored, "orthogonal")).toBe(mode);
  });

  it.each([
    ["true", true],
    ["false", false],
    ["TRUE", false],
    ["1", false],
    ["", false],
    [null, false],
  ] as const)("snap_to_grid and api_enabled %j read as %s", (stored, on) => {
    expect(parseOnSwitch(stored)).toBe(on);
  });

  it.each([
    ["false", false],
    ["true", true],
    ["False", true],
    ["FALSE", true],
    ["", true],
    [null, true],
  ] as const)("expand_nodes_default %j reads as %s", (stored, on) => {
    expect(parseExpandSwitch(stored)).toBe(on);
  });
});
