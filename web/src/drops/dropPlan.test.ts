import { describe, expect, it } from "vitest";
import { dropStep, dropTargetOf, droppedCardPosition, linkOf, pagePoint } from "./dropPlan";

describe("drop planning", () => {
  it("hit-tests a physical position in page pixels", () => {
    expect(pagePoint({ x: 400, y: 300 }, 2)).toEqual({ x: 200, y: 150 });
    expect(pagePoint({ x: 400, y: 300 }, undefined)).toEqual({ x: 400, y: 300 });
    expect(pagePoint({ x: 400, y: 300 }, 0)).toEqual({ x: 400, y: 300 });
  });

  it("finds the card, region or pane around an element, and nothing outside the canvas", () => {
    document.body.innerHTML = `
      <div id="root">
        <div class="react-flow__node" data-id="n1"><span id="in-card">x</span></div>
        <div class="react-flow__node" data-id="r1"><div id="in-region"></div></div>
        <div class="react-flow__node" data-id="gone"><i id="in-unknown"></i></div>
        <div id="pane"></div>
      </div>
      <div id="outside"></div>`;
    const at = (id: string) => document.getElementById(id);
    const root = at("root");
    const target = (id: string) => dropTargetOf(at(id), root, new Set(["n1"]), new Set(["r1"]));
    expect(target("in-card")).toEqual({ kind: "node", id: "n1" });
    expect(target("in-region")).toEqual({ kind: "region" });
    expect(target("in-unknown")).toEqual({ kind: "pane" });
    expect(target("pane")).toEqual({ kind: "pane" });
    expect(target("outside")).toBeNull();
    expect(dropTargetOf(null, root, new Set(), new Set())).toBeNull();
  });

  it("steps new cards by 28 and centres the first on a region", () => {
    const p = { x: 500, y: 300 };
    expect([0, 1, 2].map((i) => droppedCardPosition(p, false, i))).toEqual([
      { x: 500, y: 300 },
      { x: 528, y: 328 },
      { x: 556, y: 356 },
    ]);
    expect(droppedCardPosition(p, true, 0)).toEqual({ x: 400, y: 260 });
  });

  it("a picture joins a card; any other file, or a drop elsewhere, makes a card of its kind", () => {
    const card = { kind: "node", id: "n1" } as const;
    const pane = { kind: "pane" } as const;
    const cases = [
      [card, "/p/a.PNG", "file", { join: "n1", label: "a.PNG", mediaType: "image" }],
      [card, "/p/report.pdf", "file", { join: null, kind: "file", label: "report.pdf" }],
      [pane, "/p/clip.mp4", "file", { join: null, kind: "video", label: "clip.mp4" }],
      [{ kind: "region" }, "/p/My%20Song.mp3", "file", { join: null, kind: "audio", label: "My Song.mp3" }],
      [card, "https://x.test/a.jpg?s=2", "url", { join: "n1", label: "", srcType: "url" }],
      [pane, "https://x.test/a.jpg", "url", { join: null, kind: "image", label: "" }],
      [pane, "https://example.com/docs/My%20Page", "url", { join: null, kind: "file", label: "My Page" }],
    ] as const;
    for (const [target, src, srcType, step] of cases)
      expect(dropStep(target, src, srcType), src).toMatchObject({ ...step, src, srcType });
  });

  it("takes the first uri-list line that is not a comment, else plain text holding one web URL", () => {
    const cases: [string, string, string | null][] = [
      ["# from a page\r\n\r\n  https://a.test/x  \r\nhttps://b.test/", "", "https://a.test/x"],
      ["#only a comment", "https://c.test/", "https://c.test/"],
      ["", "  HTTPS://d.test/page  ", "HTTPS://d.test/page"],
      ["", "see https://e.test/", null],
      ["", "https://f.test/a b", null],
      ["", "ftp://g.test/file", null],
      ["", "just words", null],
      ["", "", null],
    ];
    for (const [uriList, plain, link] of cases) expect(linkOf(uriList, plain), uriList + "|" + plain).toBe(link);
  });
});
