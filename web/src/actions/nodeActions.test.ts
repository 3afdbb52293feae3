import { describe, expect, it } from "vitest";
import { raiseOrders } from "./nodeActions";

const n = (id: string, zOrder: number) => ({ id, zOrder });

describe("raising dragged nodes", () => {
  it.each([
    [
      "orders 5, 1, 3 under a top of 4 become 5, 5, 6",
      [n("a", 5), n("b", 1), n("c", 3), n("o", 4)],
      ["a", "b", "c"],
      [
        { id: "b", from: 1, to: 5 },
        { id: "c", from: 3, to: 6 },
      ],
    ],
    ["a node already on top keeps its order", [n("a", 9), n("o", 4)], ["a"], []],
    ["an equal order is raised", [n("a", 4), n("o", 4)], ["a"], [{ id: "a", from: 4, to: 5 }]],
    [
      "without other nodes the top is 0",
      [n("a", 0), n("b", -2)],
      ["a", "b"],
      [
        { id: "b", from: -2, to: 1 },
        { id: "a", from: 0, to: 2 },
      ],
    ],
  ])("%s", (_, nodes, ids, want) => {
    expect(raiseOrders(nodes, ids)).toEqual(want);
  });
});
