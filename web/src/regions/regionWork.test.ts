import { describe, expect, it } from "vitest";
import { handleRegionFlag, type RegionFlag } from "../actions/regionActions";
import { actionFixture } from "../test/actionFixture";
import { makeEdge, makeNode, makeRegion, MemoryGraph } from "../test/memoryGraphApi";
import {
  capturedEdgeIds,
  dropIntoMembers,
  followFlags,
  hiddenOwners,
  lockRegion,
  minimizeRegion,
  NO_WORK,
  pruneWork,
  type FlagState,
} from "./regionWork";

const region = makeRegion("r", { x: 0, y: 0, width: 400, height: 300 });
const inside = makeNode("in", { x: 50, y: 50 });
const outside = makeNode("out", { x: 900, y: 50 });

/** The workspace's region flag action over a real store and history, with the order of its steps. */
async function frame(locked: string[], minimized: string[]) {
  const graph = new MemoryGraph();
  graph.nodes = [inside, outside];
  graph.regions = [{ ...region, isLocked: locked.includes("r"), isMinimized: minimized.includes("r") }];
  const f = await actionFixture(graph);
  const order: string[] = [];
  const step = (flag: RegionFlag) => (id: string, value: boolean) => {
    order.push(`${flag} ${value}`);
    handleRegionFlag(f.ctx, flag, id, value);
  };
  const sets = {
    get locked() {
      return f.store.itemSets().lockedRegionIds;
    },
    get minimized() {
      return f.store.itemSets().minimizedRegionIds;
    },
  };
  const state = (): FlagState => ({
    nodes: [inside, outside],
    regions: [region],
    locked: sets.locked,
    minimized: sets.minimized,
  });
  return {
    history: f.history,
    sets,
    order,
    state,
    calls: { onRegionLock: step("locked"), onRegionMinimize: step("minimized") },
  };
}

describe("locking and minimising", () => {
  it("locking a minimised region expands it first: two undo entries", async () => {
    const f = await frame([], ["r"]);
    let work = followFlags(
      NO_WORK,
      { prevLocked: new Set(), locked: new Set(), prevMinimized: new Set(), minimized: f.sets.minimized },
      f.state(),
    );
    expect(work.hidden.get("r")).toEqual(new Set(["in"]));
    work = lockRegion(work, f.state(), "r", true, f.calls);
    expect(f.order).toEqual(["minimized false", "locked true"]);
    expect(work.hidden.has("r")).toBe(false);
    expect(work.members.get("r")).toEqual(new Set(["in"]));
    expect(f.history.getSnapshot().undoCount).toBe(2);
    await f.history.undo();
    expect(f.sets.locked.has("r")).toBe(false);
    await f.history.undo();
    expect(f.sets.minimized.has("r")).toBe(true);
  });

  it("minimising a locked region unlocks it first: two undo entries", async () => {
    const f = await frame(["r"], []);
    let work = followFlags(
      NO_WORK,
      { prevLocked: new Set(), locked: f.sets.locked, prevMinimized: new Set(), minimized: new Set() },
      f.state(),
    );
    work = minimizeRegion(work, f.state(), "r", true, f.calls);
    expect(f.order).toEqual(["locked false", "minimized true"]);
    expect(work.members.has("r")).toBe(false);
    expect(work.hidden.get("r")).toEqual(new Set(["in"]));
    expect(f.history.getSnapshot().undoCount).toBe(2);
  });

  it("plain lock off and expand are one step each", async () => {
    const f = await frame(["r"], []);
    lockRegion(NO_WORK, f.state(), "r", false, f.calls);
    minimizeRegion(NO_WORK, f.state(), "r", false, f.calls);
    expect(f.order).toEqual(["locked false", "minimized false"]);
    expect(f.history.getSnapshot().undoCount).toBe(1);
  });
});

describe("following the workspace's sets", () => {
  const items = { nodes: [inside, outside], regions: [region] };

  it("a load with both flags takes both sets without expanding; leaving a set drops its set", () => {
    const both = new Set(["r"]);
    const none = new Set<string>();
    const loaded = followFlags(
      NO_WORK,
      { prevLocked: none, locked: both, prevMinimized: none, minimized: both },
      items,
    );
    expect(loaded.members.get("r")).toEqual(new Set(["in"]));
    expect(loaded.hidden.get("r")).toEqual(new Set(["in"]));
    const unlocked = followFlags(
      loaded,
      { prevLocked: both, locked: none, prevMinimized: both, minimized: both },
      items,
    );
    expect(unlocked.members.has("r")).toBe(false);
    expect(unlocked.hidden.has("r")).toBe(true);
  });

  it("a set already taken by the buttons is kept when the id arrives", () => {
    const work = { members: new Map([["r", new Set(["kept"])]]), hidden: new Map() };
    const next = followFlags(
      work,
      { prevLocked: new Set(), locked: new Set(["r"]), prevMinimized: new Set(), minimized: new Set() },
      items,
    );
    expect(next.members.get("r")).toEqual(new Set(["kept"]));
  });

  it("deleted ids leave every set; hidden sets are never retaken when cards move", () => {
    const work = {
      members: new Map([["r", new Set(["in", "gone"])]]),
      hidden: new Map([
        ["r", new Set(["in", "gone"])],
        ["deleted-region", new Set(["in"])],
      ]),
    };
    const moved = { nodes: [{ ...inside, x: 5000 }, outside], regions: [region] };
    const next = pruneWork(work, moved);
    expect(next.members.get("r")).toEqual(new Set(["in"]));
    expect(next.hidden.get("r")).toEqual(new Set(["in"]));
    expect(next.hidden.has("deleted-region")).toBe(false);
    expect(pruneWork(next, moved)).toBe(next);
  });

  it("a hidden node belongs to the region whose set was taken first", () => {
    const hidden = new Map([
      ["b", new Set(["n"])],
      ["a", new Set(["n", "m"])],
    ]);
    expect(hiddenOwners({ hidden })).toEqual(
      new Map([
        ["n", "b"],
        ["m", "a"],
      ]),
    );
  });
});

describe("members", () => {
  const other = makeRegion("o", { x: 1000, y: 0, width: 400, height: 300 });
  const state: FlagState = {
    nodes: [inside, outside],
    regions: [region, other],
    locked: new Set(["r", "o"]),
    minimized: new Set(),
  };
  const work = {
    members: new Map([
      ["r", new Set(["in"])],
      ["o", new Set<string>()],
    ]),
    hidden: new Map(),
  };

  it("a dropped card leaves the region it left and joins the one it landed in", () => {
    const next = dropIntoMembers(work, state, inside, { x: 1100, y: 50 });
    expect(next.members.get("r")).toEqual(new Set());
    expect(next.members.get("o")).toEqual(new Set(["in"]));
    expect(dropIntoMembers(work, state, inside, { x: 60, y: 60 })).toBe(work);
  });

  it("a minimised locked region takes in nothing", () => {
    const next = dropIntoMembers(work, { ...state, minimized: new Set(["o"]) }, inside, { x: 1100, y: 50 });
    expect(next.members.get("o")).toEqual(new Set());
  });

  it("edges with both ends in one locked region's member set are captured", () => {
    const members = { members: new Map([["r", new Set(["a", "b"])]]), hidden: new Map() };
    const edges = [makeEdge("ab", "a", "b"), makeEdge("ax", "a", "x")];
    expect(capturedEdgeIds(edges, members, new Set(["r"]))).toEqual(new Set(["ab"]));
    expect(capturedEdgeIds(edges, members, new Set())).toEqual(new Set());
  });
});
