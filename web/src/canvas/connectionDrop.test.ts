import { describe, expect, it } from "vitest";
import { dropConnection, nearestSide, type DropConnection } from "./connectionDrop";

// A compact card 180 x 30 at (0, 280); the drag started at the right handle of "a".
const box = { x: 0, y: 280, width: 180, height: 30 };
const from = { nodeId: "a", handleId: "right" };
const above: DropConnection = { source: "a", target: "above", sourceHandle: "right", targetHandle: "bottom" };

describe("a dropped connection", () => {
  it.each([
    { name: "centre, where top and bottom tie", at: { x: 90, y: 295 }, side: "top" },
    { name: "20 below the top handle", at: { x: 90, y: 296 }, side: "bottom" },
    { name: "near the top handle", at: { x: 90, y: 282 }, side: "top" },
    { name: "near the bottom handle", at: { x: 90, y: 308 }, side: "bottom" },
    { name: "near the left handle", at: { x: 3, y: 295 }, side: "left" },
    { name: "near the right handle", at: { x: 177, y: 295 }, side: "right" },
    { name: "in the top-left corner, nearer the top", at: { x: 6, y: 282 }, side: "top" },
    { name: "on the bottom edge", at: { x: 40, y: 310 }, side: "bottom" },
  ])("on the card ($name) joins that card at its nearest side", ({ at, side }) => {
    expect(dropConnection(from, { id: "under", box }, at, above)).toEqual({
      source: "a",
      target: "under",
      sourceHandle: "right",
      targetHandle: side,
    });
    expect(nearestSide(box, at)).toBe(side);
  });

  it("takes the nearest side also when the library chose another handle of that card", () => {
    const top = { ...above, target: "under", targetHandle: "top" };
    expect(dropConnection(from, { id: "under", box }, { x: 3, y: 300 }, top)?.targetHandle).toBe("left");
  });

  it("on the card it started from makes nothing, whatever handle the library found", () => {
    expect(dropConnection(from, { id: "a", box }, { x: 90, y: 295 }, above)).toBeNull();
  });

  it("exactly on a handle is the library's choice, which is that handle, or nothing on the card it started from", () => {
    const left = { ...above, target: "under", targetHandle: "left" };
    // On the left handle, which straddles the card's edge, though the top side is nearer inside the box.
    expect(dropConnection(from, { id: "under", box }, { x: 6, y: 283 }, left, true)).toBe(left);
    expect(dropConnection(from, { id: "a", box }, { x: 90, y: 281 }, null, true)).toBeNull();
  });

  it("off every card is the library's choice: a handle within its reach, or nothing", () => {
    expect(dropConnection(from, null, { x: 90, y: 250 }, above)).toBe(above);
    expect(dropConnection(from, null, { x: 900, y: 900 }, null)).toBeNull();
    // A card reported under the pointer that does not hold the point counts as none.
    expect(dropConnection(from, { id: "under", box }, { x: 90, y: 320 }, null)).toBeNull();
  });
});
