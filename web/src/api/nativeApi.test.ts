import { afterEach, describe, expect, it } from "vitest";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import commandTable from "./commandTable.json";
import { GRAPH_OPERATIONS } from "./graphApi";
import { nativeApi, type NativeApi } from "./nativeApi";

// The native command table: the dispatch tests check that commandTable.json equals the live table
// (TESSARIN_WRITE_COMMAND_TABLE=1 build/test_dispatch rewrites it).
interface TableArg {
  key: string;
  kind: string;
  type?: string;
}
interface TableRow {
  name: string;
  args: TableArg[];
}
const table: TableRow[] = commandTable;
const rows = new Map(table.map((row) => [row.name, row]));

// Error reporting calls log_frontend_error itself, so that a fault here cannot stop a report;
// the page has no use for new_graph; restoreItems stages its first pieces itself.
const OUTSIDE = ["log_frontend_error", "new_graph", "stage_restore_items"];

const wrappers = Object.keys(nativeApi) as (keyof NativeApi)[];
const commandOf = (wrapper: string) => wrapper.replace(/[A-Z]/g, (c) => "_" + c.toLowerCase());

// A value of the argument's kind that tells the position it was passed in.
function sample(arg: TableArg, i: number): unknown {
  switch (arg.kind) {
    case "boolean":
      return i % 2 === 0;
    case "signed_integer":
    case "unsigned_integer":
    case "optional_float":
      return 10 + i;
    case "position_list":
      return [{ id: `n${i}`, x: i, y: i + 1 }];
    case "byte_list":
      return [i, 255];
    case "record":
      return { record: arg.type, position: i };
    default:
      return `${arg.key}-${i}`;
  }
}

function callWrapper(wrapper: keyof NativeApi, values: unknown[]): Promise<unknown> {
  const call = nativeApi[wrapper] as (...args: never[]) => Promise<unknown>;
  return call(...(values as never[]));
}

describe("nativeApi", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge?.uninstall());

  it("has a wrapper for every native command but those called outside it, and the 37 graph operations", () => {
    expect(wrappers.map(commandOf).sort()).toEqual(
      table
        .map((row) => row.name)
        .filter((name) => !OUTSIDE.includes(name))
        .sort(),
    );
    expect(GRAPH_OPERATIONS).toHaveLength(37);
    for (const op of GRAPH_OPERATIONS) expect(typeof nativeApi[op]).toBe("function");
  });

  it.each(wrappers)("%s sends each argument under its command's key, in table order", async (wrapper) => {
    const row = rows.get(commandOf(wrapper));
    if (!row) throw new Error(`no native command for ${wrapper}`);
    const values = row.args.map(sample);
    bridge = installBridge();
    await callWrapper(wrapper, values);
    expect(bridge.calls.map((c) => c.cmd)).toEqual([row.name]);
    const sent = bridge.calls[0].args as Record<string, unknown>;
    expect(Object.keys(sent)).toEqual(row.args.map((a) => a.key));
    expect(sent).toEqual(Object.fromEntries(row.args.map((a, i) => [a.key, values[i]])));
  });

  const optional = (a: TableArg) => a.kind.startsWith("optional_");
  it.each(wrappers.filter((w) => rows.get(commandOf(w))?.args.some(optional)))(
    "%s sends an optional argument left out as null, never drops its key",
    async (wrapper) => {
      const args = rows.get(commandOf(wrapper))!.args;
      bridge = installBridge();
      await callWrapper(
        wrapper,
        args.map((a, i) => (optional(a) ? undefined : sample(a, i))),
      );
      const sent = bridge.calls[0].args as Record<string, unknown>;
      for (const a of args.filter(optional)) expect(sent[a.key]).toBeNull();
    },
  );

  it.each([
    ["one argument", (a: NativeApi) => a.closeTab("t1"), false],
    ["deleteDb undefined", (a: NativeApi) => a.closeTab("t1", undefined), false],
    ["deleteDb true", (a: NativeApi) => a.closeTab("t1", true), true],
  ])("closeTab always sends deleteDb (%s)", async (_label, call, deleteDb) => {
    bridge = installBridge();
    await call(nativeApi);
    expect(bridge.calls[0].args).toEqual({ id: "t1", deleteDb });
  });

  it("sends an empty object, never nothing, for a wrapper without arguments", async () => {
    bridge = installBridge();
    await nativeApi.getAllNodes();
    await nativeApi.publishChange();
    for (const call of bridge.calls) expect(call.args).toStrictEqual({});
  });

  it("hands back the command's answer and its error text unchanged", async () => {
    bridge = installBridge((cmd) => {
      if (cmd === "get_build_info") return { version: "0.9.13", buildDate: "2026-06-16" };
      throw "No active tab";
    });
    await expect(nativeApi.getBuildInfo()).resolves.toEqual({ version: "0.9.13", buildDate: "2026-06-16" });
    await expect(nativeApi.deleteNode("n1")).rejects.toBe("No active tab");
    await expect(nativeApi.publishChange()).rejects.toBe("No active tab");
  });

  it("stages a large restore's first pieces under one batch and ends it with restore_items", async () => {
    const nodes = Array.from({ length: 30_000 }, (_, i) => ({ id: `n${i}`, title: `Card ${i}`.padEnd(80, ".") }));
    bridge = installBridge(() => null);
    await nativeApi.restoreItems({ nodes, edges: [] } as never);
    const cmds = bridge.calls.map((c) => c.cmd);
    expect(cmds.length).toBeGreaterThan(1);
    expect(cmds).toEqual([...cmds.slice(0, -1).map(() => "stage_restore_items"), "restore_items"]);
    const batches = new Set(bridge.calls.map((c) => (c.args as { batch: string }).batch));
    expect([...batches]).toHaveLength(1);
    expect(bridge.calls.flatMap((c) => (c.args as { items: { nodes: unknown[] } }).items.nodes)).toEqual(nodes);
  });

  it("resolves a command without a result with null", async () => {
    bridge = installBridge(() => null);
    await expect(nativeApi.deleteNode("n1")).resolves.toBeNull();
  });
});
