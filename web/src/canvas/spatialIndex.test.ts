import { describe, expect, it } from "vitest";
import { containsPoint, SpatialIndex, touches, type IndexedItem } from "./spatialIndex";

// Cards on a grid across several cells, some overlapping, one spanning many cells,
// with stacking levels that disagree with their order in places.
function fixture(): IndexedItem[] {
  const items: IndexedItem[] = [];
  for (let i = 0; i < 60; i++)
    items.push({
      id: `c${i}`,
      box: { x: (i % 10) * 260 - 900, y: Math.floor(i / 10) * 140 - 300, width: 200 + (i % 3) * 40, height: 80 },
      z: 1000 + (i % 4),
    });
  items.push({ id: "wide", box: { x: -2000, y: -100, width: 9000, height: 60 }, z: 1001 });
  items.push({ id: "over", box: { x: -880, y: -290, width: 100, height: 50 }, z: 100000 });
  items.push({ id: "same-level", box: { x: -880, y: -290, width: 50, height: 50 }, z: 1000 });
  return items;
}

function plainAt(items: IndexedItem[], p: { x: number; y: number }): string[] {
  return items
    .map((item, i) => ({ item, i }))
    .filter(({ item }) => containsPoint(item.box, p))
    .sort((a, b) => b.item.z - a.item.z || b.i - a.i)
    .map(({ item }) => item.id);
}

describe("the spatial index", () => {
  const items = fixture();
  const index = new SpatialIndex(items);

  it.each([
    { x: -860, y: -280 },
    { x: -700, y: -260 },
    { x: -900, y: -300 },
    { x: 1500, y: -80 },
    { x: 100, y: 0 },
    { x: 5000, y: -70 },
    { x: 1023.5, y: 1024 },
    { x: -5000, y: -5000 },
  ])("answers the cards under $x,$y as a plain scan does, topmost first", (p) => {
    expect(index.at(p).map((i) => i.id)).toEqual(plainAt(items, p));
  });

  it("puts the higher stacking level on top, and at one level the later card", () => {
    expect(index.at({ x: -860, y: -280 }).map((i) => i.id)).toEqual(["over", "same-level", "c0"]);
  });

  it.each([
    { x: -1000, y: -400, width: 300, height: 200 },
    { x: 0, y: 0, width: 0, height: 0 },
    { x: -3000, y: -3000, width: 10000, height: 10000 },
    { x: 1200, y: -90, width: 10, height: 5 },
    { x: 9000, y: 9000, width: 10, height: 10 },
  ])("answers what a rectangle touches as a plain scan does: %o", (rect) => {
    const plain = items.filter((i) => touches(i.box, rect)).map((i) => i.id);
    expect(index.touching(rect).map((i) => i.id)).toEqual(plain);
  });
});
