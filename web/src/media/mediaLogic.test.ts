import { describe, expect, it } from "vitest";
import { stampMedia } from "../store/mediaRevision";
import { mediaUrlOf } from "./mediaUrl";
import { isNoteDoubleClick } from "./noteClicks";
import { pdfScale, surfaceSize } from "./pdfThumbnail";
import { previewSourceOf } from "./previewPlan";
import { formatPlayTime } from "./playTime";
import { wheelPassThrough } from "./wheelPassThrough";

const item = (id: string, src: string, srcType: string) => ({ id, src, srcType });

describe("media addresses", () => {
  const guest = { base: "http://127.0.0.1:5000//", token: "a b" };
  stampMedia("s", 5);
  stampMedia("t", 5);
  it.each([
    ["a local file", item("m", "/m/a b.png", "file"), null, "tessarin-file://localhost/%2Fm%2Fa%20b.png"],
    ["a stamped file", item("s", "/m/a.png", "file"), null, "tessarin-file://localhost/%2Fm%2Fa.png?_cb=5"],
    ["a stamped link with a query", item("t", "https://x/y.png?s=1", "url"), null, "https://x/y.png?s=1&_cb=5"],
    ["a link", item("u", "https://x/y.png", "url"), guest, "https://x/y.png"],
    [
      "a guest's file",
      item("id/1", "/host/a.png", "file"),
      guest,
      "http://127.0.0.1:5000/api/media/id%2F1/file?token=a%20b",
    ],
  ])("%s", (_label, media, g, url) => {
    expect(mediaUrlOf(media, g)).toBe(url);
  });
});

describe("play time", () => {
  it.each([
    [0, "0:00"],
    [59.9, "0:59"],
    [60, "1:00"],
    [125.5, "2:05"],
    [NaN, "0:00"],
    [Infinity, "0:00"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatPlayTime(seconds)).toBe(text);
  });
});

describe("wheel over a note", () => {
  const box = (overflowY: string, scrollTop: number) => ({
    overflowY,
    scrollTop,
    scrollHeight: 300,
    clientHeight: 100,
  });
  it.each([
    ["down with room left", box("auto", 0), 10, false],
    ["down at the bottom", box("auto", 199), 10, true],
    ["up from the middle", box("scroll", 50), -10, false],
    ["up at the top", box("auto", 1), -10, true],
    ["over a box that does not scroll", box("hidden", 50), 10, true],
  ])("%s", (_label, b, deltaY, passes) => {
    expect(wheelPassThrough(b, deltaY)).toBe(passes);
  });
});

describe("note double-click", () => {
  const first = { time: 1000, x: 10, y: 10 };
  it.each([
    [{ time: 1499, x: 15, y: 5 }, true],
    [{ time: 1500, x: 10, y: 10 }, true],
    [{ time: 1501, x: 10, y: 10 }, false],
    [{ time: 1100, x: 16, y: 10 }, false],
    [{ time: 1100, x: 10, y: 4 }, false],
  ])("a second click %o", (second, double) => {
    expect(isNoteDoubleClick(first, second)).toBe(double);
    expect(isNoteDoubleClick(null, second)).toBe(false);
  });
});

describe("PDF thumbnail size", () => {
  it.each([
    [700, 333, 600, 286],
    [250, 100, 500, 200],
    [300, 150, 600, 300],
  ])("a %s x %s pt page is drawn %s x %s", (w, h, sw, sh) => {
    const scale = pdfScale(w);
    expect(surfaceSize(w * scale, h * scale)).toEqual({ width: sw, height: sh });
  });
});

describe("what a file card previews", () => {
  const media = (label: string, src: string, srcType = "file") => ({ label, src, srcType });
  it.each([
    ["a label without extension", media("Report", "/d/r.pdf"), true, false, { kind: "icon" }],
    ["the flag off", media("", "/d/r.pdf"), false, false, { kind: "icon" }],
    ["a local PDF", media("", "/d/r.pdf"), true, false, { kind: "pdf", path: "/d/r.pdf" }],
    ["a linked PDF", media("", "https://x/r.pdf", "url"), true, false, { kind: "pdf", url: "U" }],
    ["a guest's PDF", media("", "/host/r.pdf"), true, true, { kind: "pdf", url: "U" }],
    [
      "Markdown by its label",
      media("notes.md", "/d/n.txt"),
      true,
      false,
      { kind: "text", path: "/d/n.txt", markdown: true },
    ],
    ["a guest's text", media("", "/host/a.txt"), true, true, { kind: "icon" }],
    ["an old office file", media("", "/d/a.doc"), true, false, { kind: "icon" }],
    ["a new office file", media("", "/d/a.pptx"), true, false, { kind: "office", path: "/d/a.pptx" }],
    ["a guest's office file", media("", "/host/a.docx"), true, true, { kind: "icon" }],
    ["a picture", media("", "/d/a.png"), true, true, { kind: "image", url: "U" }],
  ])("%s", (_label, m, flag, guest, source) => {
    expect(previewSourceOf(m, "U", flag, guest)).toEqual(source);
  });
});
