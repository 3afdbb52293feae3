import { describe, expect, it } from "vitest";
import { displayLabel } from "./nodeHelpers";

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
