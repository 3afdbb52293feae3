import { describe, expect, it } from "vitest";
import { makeNode } from "../test/memoryGraphApi";
import type { NodeParamDef, TesNode } from "../api/types";
import { cardTextLayout, fitText, onlyCounts, paintsAsOnPage, TOGGLES, type FontBoxes, type Measure } from "./cardText";

// Every character 6 wide, the ellipsis 4: widths that tell the cut apart.
const width = (t: string) => [...t].reduce((w, c) => w + (c === "…" ? 4 : 6), 0);

describe("the title's cut", () => {
  it.each([
    ["fits whole", "Card 12", 42, "Card 12"],
    ["exactly the room", "abcdef", 36, "abcdef"],
    ["cut with the ellipsis in the room", "abcdefgh", 40, "abcdef…"],
    ["one unit short of a further character", "abcdefgh", 39, "abcde…"],
    ["no room for a character", "abcdef", 8, "…"],
    ["code points, not UTF-16 units", "😀😀😀😀", 17, "😀😀…"],
  ])("%s", (_, text, room, want) => {
    expect(fitText(text, room, width)).toBe(want);
  });
});

const fonts: FontBoxes = {
  title: { ascent: 12, descent: 3 },
  toggle: { ascent: 11, descent: 3 },
  meta: { ascent: 10, descent: 3 },
};
const measure: Measure = (_, t) => width(t);

describe("a card's text laid out as the page lays it out", () => {
  const box = { x: 100, y: 50, width: 160, height: 31 };

  it("puts the title after the stripe and padding, cut where the toggles begin, and the toggles at the right end", () => {
    const long = "A title far too long for its card";
    const placed = cardTextLayout(box, { title: long, counts: null }, fonts, measure);
    const [title, pin, expand] = placed;
    // Border 1, stripe 4, padding 9.
    expect(title.x).toBe(114);
    // Right end 100 + 160 - 1 - 9 = 250; each toggle its glyph (6) and 2 + 2 padding, a gap of 4 before it.
    expect(expand).toMatchObject({ role: "toggle", text: TOGGLES[1], x: 250 - 10 + 2 });
    expect(pin).toMatchObject({ role: "toggle", text: TOGGLES[0], x: 250 - 10 - 4 - 10 + 2 });
    // The title's room ends a gap before the pin toggle's box.
    const room = 250 - 10 - 4 - 10 - 4 - 114;
    expect(width(title.text)).toBeLessThanOrEqual(room);
    expect(title.text.endsWith("…")).toBe(true);
    expect(width(title.text.slice(0, -1) + long[title.text.length - 1] + "…")).toBeGreaterThan(room);
    // Baseline: border and padding, then the font's ascent in the row.
    expect(title.y).toBe(50 + 1 + 5 + 12);
  });

  it("shows the counts row only where the box has room for the open details, the confidence at the right end", () => {
    const counts = [
      { kind: "connections" as const, text: "⇄ 2", tooltip: "2 connections" },
      { kind: "confidence" as const, text: "80%" },
    ];
    const closed = cardTextLayout(box, { title: "T", counts }, fonts, measure);
    expect(closed.map((p) => p.role)).toEqual(["title", "toggle", "toggle"]);
    const open = cardTextLayout({ ...box, height: 50 }, { title: "T", counts }, fonts, measure);
    const meta = open.filter((p) => p.role === "meta");
    expect(meta.map((p) => [p.text, p.x, p.tone])).toEqual([
      ["⇄ 2", 114, undefined],
      ["80%", 250 - 18, "muted"],
    ]);
    // Under the title row (15 high) and the body's gap.
    expect(meta[0].y).toBe(50 + 1 + 5 + 15 + 4 + 10);
  });
});

describe("which cards the layer paints as they look", () => {
  const def = { id: "p", displayName: "P", paramType: "text", sortOrder: 0, options: [] } as unknown as NodeParamDef;
  it.each([
    ["a plain standard card, details closed", {}, false, true],
    ["a plain standard card, details open", {}, true, true],
    ["open with a description", { description: "words" }, true, false],
    ["closed with a description", { description: "words" }, false, true],
    ["open with tags", { tags: ["x"] }, true, false],
    ["open with a date", { eventDate: "2020-01-01" }, true, false],
    [
      "open with a parameter row",
      { paramValues: [{ id: "v", nodeId: "n", paramDefId: "p", value: "v", isEnabled: true, showOnCard: true }] },
      true,
      false,
    ],
    ["a note", { kind: "note" }, false, false],
    ["an image", { kind: "image" }, false, false],
  ])("%s", (_, fields: Partial<TesNode>, open, want) => {
    const node = makeNode("n", fields);
    expect(paintsAsOnPage(node, open, onlyCounts(node, null, [def]))).toBe(want);
  });

  it("a badge keeps an open card on the page", () => {
    const node = makeNode("n");
    expect(paintsAsOnPage(node, true, onlyCounts(node, "HIGH", []))).toBe(false);
  });
});
