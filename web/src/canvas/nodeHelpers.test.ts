import { describe, expect, it } from "vitest";
import { nodeCentre } from "../regions/containment";
import { displayLabel, drawnSize, primaryMedia } from "./nodeHelpers";

const node = (over: Partial<Parameters<typeof displayLabel>[0]>) => ({
  title: "",
  description: null,
  kind: "standard",
  media: [],
  ...over,
});

describe("displayLabel", () => {
  const long = "x".repeat(61);
  it.each([
    ["trimmed title", node({ title: "  Rain  ", media: [{ label: "pic" }] }), "Rain"],
    ["first labelled media", node({ title: " ", media: [{ label: "  " }, { label: " Map " }] }), "Map"],
    ["first non-blank description line", node({ description: "  \r\n   Some words here  \nmore" }), "Some words here"],
    ["a 61-character line cut to 60", node({ description: long }), "x".repeat(60) + "…"],
    ["a 60-character line whole", node({ description: "y".repeat(60) }), "y".repeat(60)],
    ["no text, standard", node({ description: " \n " }), "Untitled node"],
    ["no text, file", node({ kind: "file" }), "Untitled node"],
    ["no text, note", node({ kind: "note" }), "Untitled note"],
    ["no text, video", node({ kind: "video" }), "Untitled video"],
    ["no text, unknown kind", node({ kind: "zzz" }), "Untitled node"],
  ])("%s", (_, input, expected) => {
    expect(displayLabel(input)).toBe(expected);
  });
});

describe("kinds and sizes", () => {
  it("a video without size is drawn 260 × 168 but counts as 200 × 80", () => {
    const video = { id: "v", kind: "video", width: null, height: null, x: 0, y: 0 };
    expect(drawnSize(video)).toEqual({ width: 260, height: 168 });
    expect(nodeCentre(video, 0, 0)).toEqual({ x: 100, y: 40 });
  });
  it.each([
    ["standard sizes itself", "standard", null],
    ["audio sizes itself", "audio", null],
    ["an unknown kind draws as standard", "toString", null],
    ["note", "note", { width: 220, height: 120 }],
    ["file", "file", { width: 200, height: 150 }],
  ])("%s", (_, kind, size) => {
    expect(drawnSize({ kind, width: null, height: null })).toEqual(size);
  });
  it("an image whose only media item is hidden from the card still shows it; files prefer a file item", () => {
    const hidden = { mediaType: "image", showOnCard: false };
    expect(primaryMedia({ kind: "image", media: [hidden] })).toBe(hidden);
    const pic = { mediaType: "image", showOnCard: true };
    const doc = { mediaType: "file", showOnCard: false };
    expect(primaryMedia({ kind: "file", media: [pic, doc] })).toBe(doc);
    expect(primaryMedia({ kind: "image", media: [hidden, pic] })).toBe(pic);
    expect(primaryMedia({ kind: "standard", media: [pic] })).toBeNull();
  });
});
