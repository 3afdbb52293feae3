import { describe, expect, it } from "vitest";
import { actionFixture } from "../test/actionFixture";
import { makeMedia, makeNode, MemoryGraph } from "../test/memoryGraphApi";
import { handleAddLink, handleAddMedia, handleRemoveLink, handleRemoveMedia, handleReorderMedia } from "./mediaActions";

async function setup() {
  const graph = new MemoryGraph();
  const first = { ...makeMedia("m-a", "n", 0), label: "Chart", mediaType: "pdf", showOnCard: false };
  graph.nodes = [
    makeNode("n", {
      media: [first, makeMedia("m-b", "n", 1)],
      links: [{ id: "l-a", nodeId: "n", url: "https://example.org", label: null }],
    }),
  ];
  return actionFixture(graph);
}

const media = (graph: MemoryGraph) => graph.nodes[0].media;

describe("media and links", () => {
  it("undoing a media removal adds the same content last; redo removes that new item", async () => {
    const { graph, store, history, ctx } = await setup();
    handleRemoveMedia(ctx, "m-a", "n");
    await Promise.resolve();
    expect(media(graph).map((m) => m.id)).toEqual(["m-b"]);
    await history.undo();
    const back = media(graph)[1];
    expect(back).toMatchObject({
      label: "Chart",
      src: "/m-a.png",
      srcType: "file",
      mediaType: "pdf",
      showOnCard: false,
    });
    expect(back.id).not.toBe("m-a");
    expect(store.getSnapshot().nodes[0].media.map((m) => m.id)).toEqual(["m-b", back.id]);
    await history.redo();
    expect(graph.callsOf("deleteNodeMedia")).toEqual([["m-a"], [back.id]]);
    expect(media(graph).map((m) => m.id)).toEqual(["m-b"]);
  });

  it("an added item is removed by undo and added anew by redo, which the next undo removes", async () => {
    const { graph, history, ctx } = await setup();
    const input = { nodeId: "n", label: "Map", src: "/map.png", srcType: "file", mediaType: "image" };
    const created = await handleAddMedia(ctx, input);
    await history.undo();
    await history.redo();
    const again = media(graph)[2];
    await history.undo();
    expect(graph.callsOf("deleteNodeMedia")).toEqual([[created.id], [again.id]]);
    expect(again.id).not.toBe(created.id);
  });

  it("links follow the same rule: a removed link comes back as a new one, an added one goes", async () => {
    const { graph, history, ctx } = await setup();
    handleRemoveLink(ctx, "l-a", "n");
    await history.undo();
    expect(graph.callsOf("addNodeLink")).toEqual([[{ nodeId: "n", url: "https://example.org", label: null }]]);
    const back = graph.nodes[0].links[0];
    await history.redo();
    await handleAddLink(ctx, { nodeId: "n", url: "https://a.test", label: "A" });
    const added = graph.nodes[0].links[0];
    await history.undo();
    await history.redo();
    const again = graph.nodes[0].links[0];
    await history.undo();
    expect(graph.callsOf("deleteNodeLink")).toEqual([["l-a"], [back.id], [added.id], [again.id]]);
    expect(new Set([back.id, added.id, again.id]).size).toBe(3);
  });

  it("a reorder is undone by the opposite move", async () => {
    const { store, history, ctx } = await setup();
    handleReorderMedia(ctx, "n", "m-b", "up");
    expect(store.getSnapshot().nodes[0].media.map((m) => m.id)).toEqual(["m-b", "m-a"]);
    await history.undo();
    expect(store.getSnapshot().nodes[0].media.map((m) => m.id)).toEqual(["m-a", "m-b"]);
  });
});
