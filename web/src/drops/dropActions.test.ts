import { describe, expect, it, vi } from "vitest";
import { handleAddMedia } from "../actions/mediaActions";
import { actionFixture } from "../test/actionFixture";
import { makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { runDrop } from "./dropActions";
import { DROP_FAILED, dropStep, type DropTarget } from "./dropPlan";

async function setup() {
  const graph = new MemoryGraph();
  graph.nodes = [makeNode("card", { x: 0, y: 0 })];
  const f = await actionFixture(graph);
  const toast = vi.fn();
  const deps = {
    store: f.store,
    addMedia: (input: Parameters<typeof handleAddMedia>[1]) => handleAddMedia(f.ctx, input),
    push: f.ctx.history.push,
    toast,
  };
  const dropFiles = (target: DropTarget, paths: string[], at = { x: 500, y: 300 }) =>
    runDrop(
      deps,
      paths.map((p) => dropStep(target, p, "file")),
      at,
      target.kind === "region",
    );
  return { ...f, toast, deps, dropFiles };
}

const media = (path: string, mediaType = "image") => ({
  label: path.split("/").pop(),
  src: path,
  srcType: "file",
  mediaType,
  showOnCard: true,
});

describe("dropping files", () => {
  it("three pictures on the pane become image cards stepped by 28, each with its picture only", async () => {
    const { graph, dropFiles } = await setup();
    await dropFiles({ kind: "pane" }, ["/p/a.png", "/p/b.png", "/p/c.png"]);
    const made = graph.nodes.slice(1);
    expect(made.map((n) => [n.title, n.kind, n.x, n.y])).toEqual([
      ["", "image", 500, 300],
      ["", "image", 528, 328],
      ["", "image", 556, 356],
    ]);
    made.forEach((n, i) => expect(n.media).toEqual([expect.objectContaining(media(`/p/${"abc"[i]}.png`))]));
  });

  it("onto a card a picture joins it and counts; a PDF makes a file card at the next step", async () => {
    const { graph, history, dropFiles } = await setup();
    await dropFiles({ kind: "node", id: "card" }, ["/p/a.png", "/p/report.pdf"]);
    expect(graph.nodes[0].media).toEqual([expect.objectContaining(media("/p/a.png"))]);
    const file = graph.nodes[1];
    expect([file.title, file.kind, file.x, file.y]).toEqual(["report.pdf", "file", 528, 328]);
    expect(file.media).toEqual([expect.objectContaining(media("/p/report.pdf", "file"))]);
    expect(history.getSnapshot().undoCount).toBe(2);
  });

  it("onto a region the first card is centred on the point", async () => {
    const { graph, dropFiles } = await setup();
    await dropFiles({ kind: "region" }, ["/p/notes.txt"], { x: 300, y: 200 });
    expect([graph.nodes[1].x, graph.nodes[1].y]).toEqual([200, 160]);
  });

  it("a failing item shows the toast and keeps the index for the next", async () => {
    const { graph, toast, deps } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const steps = [
      dropStep({ kind: "node", id: "gone" }, "/p/x.png", "file"),
      dropStep({ kind: "pane" }, "/p/a.png", "file"),
      dropStep({ kind: "pane" }, "/p/b.png", "file"),
    ];
    await runDrop(deps, steps, { x: 0, y: 0 }, false);
    expect(toast.mock.calls).toEqual([[DROP_FAILED, false]]);
    expect(graph.nodes.slice(1).map((n) => [n.x, n.y])).toEqual([
      [0, 0],
      [28, 28],
    ]);
  });

  it("undo deletes the dropped card; redo restores it with its media item", async () => {
    const { graph, store, history, dropFiles } = await setup();
    await dropFiles({ kind: "pane" }, ["/p/a.png"]);
    const made = structuredClone(graph.nodes[1]);
    await history.undo();
    expect(graph.nodes.map((n) => n.id)).toEqual(["card"]);
    await history.redo();
    expect(graph.callsOf("restoreNode")).toEqual([[made]]);
    expect(store.getSnapshot().nodes[1]).toEqual(made);
    await history.undo();
    expect(graph.callsOf("deleteNode")).toEqual([[made.id], [made.id]]);
  });
});
