import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import type { NodeMedia, NodeParamDef, TesEdge, TesNode } from "../../api/types";
import { SettingsProvider } from "../../settings/SettingsProvider";
import { installBridge, type FakeBridge } from "../../test/fakeBridge";
import { button, buttonNames, buttons, hasButton } from "../../test/buttons";
import { makeEdge, makeNode } from "../../test/memoryGraphApi";
import { nodeDef, nodeValue, option } from "../../test/presetFixtures";
import { NodePanel, type NodePanelProps } from "./NodePanel";

let bridge: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  bridge?.uninstall();
  bridge = null;
});

const defs: NodeParamDef[] = [
  nodeDef("status", "Status", [option("status", "low", "Low"), option("status", "high", "High", "#c83030")], {
    defaultValue: "low",
  }),
  nodeDef("owner", "Owner", [], { paramType: "text", showOnCardDefault: false }),
  nodeDef("done", "Done", [], { paramType: "boolean", defaultValue: "false" }),
];

function setup(over: Partial<NodePanelProps> = {}) {
  const onSave = vi.fn(async (_input: unknown) => {});
  const props: NodePanelProps = {
    edges: [],
    allNodes: over.node ? [over.node] : [],
    onSave,
    onNavigateToNode: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  const view = render(
    <SettingsProvider seed={{ presetName: "P", paramDefs: defs, edgeParamDefs: [] }}>
      <NodePanel {...props} />
    </SettingsProvider>,
  );
  const rerender = (next: Partial<NodePanelProps>) =>
    view.rerender(
      <SettingsProvider seed={{ presetName: "P", paramDefs: defs, edgeParamDefs: [] }}>
        <NodePanel {...props} {...next} />
      </SettingsProvider>,
    );
  const labels = () =>
    Array.from(
      view.container.querySelectorAll(
        ":is(.form-group, .form-group__header) > label:not(.show-on-card-toggle, .checkbox-label)",
      ),
    ).map((l) => l.textContent);
  const input = (selector: string) => view.container.querySelector(selector) as HTMLInputElement;
  const save = async () => {
    await act(async () => {
      fireEvent.click(view.container.querySelector(".btn--primary")!);
    });
    return onSave.mock.calls.at(-1)?.[0] as Record<string, unknown>;
  };
  const addField = (name: string) => {
    fireEvent.click(button("Add field"));
    fireEvent.click(button(name));
  };
  return { ...view, props, onSave, rerender, labels, input, save, addField };
}

const removeOf = (container: HTMLElement, label: string) => {
  const group = Array.from(container.querySelectorAll(".form-group")).find(
    (g) => g.querySelector(".form-group__header > label")?.textContent === label,
  )!;
  return group.querySelector('[title="Remove field"]') as HTMLButtonElement;
};

describe("shown fields", () => {
  it("add mode shows every parameter with its default and nothing optional", () => {
    const { labels, container } = setup();
    expect(labels()).toEqual(["Title", "Status", "Owner", "Done", "Tags"]);
    expect((container.querySelector("#param-status") as HTMLSelectElement).value).toBe("low");
    fireEvent.click(button("Add field"));
    expect(buttonNames(container.querySelector(".add-field-dropdown")!)).toEqual(["Event Date", "Description"]);
  });

  it("edit mode shows what the node holds; a stored empty text stays hidden until added back", async () => {
    const node = makeNode("n", {
      title: "Alpha",
      description: "why",
      eventDate: "2024-03-01",
      paramValues: [nodeValue("n", "status", "high"), nodeValue("n", "owner", ""), nodeValue("n", "done", null)],
    });
    const { labels, addField, container, save } = setup({ node });
    expect(labels()).toEqual(["Title", "Status", "Event Date", "Description", "Tags"]);
    expect(container.querySelector(".select-color-dot")).not.toBeNull();
    fireEvent.click(button("Add field"));
    expect(buttonNames(container.querySelector(".add-field-dropdown")!)).toEqual([
      "Accent Color",
      "Links",
      "Owner",
      "Done",
      " Image",
      " Video",
      " Audio",
    ]);
    expect(container.querySelectorAll(".add-field-sep")).toHaveLength(1);
    fireEvent.click(button("Add field"));
    addField("Owner");
    expect(labels()).toContain("Owner");
    fireEvent.change(container.querySelector("#param-owner")!, { target: { value: "Ann" } });
    const input = await save();
    expect(input.paramValues).toEqual([
      { paramDefId: "status", value: "high", isEnabled: true, showOnCard: true },
      { paramDefId: "owner", value: "Ann", isEnabled: true, showOnCard: true },
      { paramDefId: "done", value: null, isEnabled: true, showOnCard: true },
    ]);
  });

  it("a note shows no description and offers none", () => {
    const node = makeNode("n", { kind: "note", description: "card text" });
    const { labels, container } = setup({ node });
    expect(labels()).not.toContain("Description");
    fireEvent.click(button("Add field"));
    expect(buttonNames(container.querySelector(".add-field-dropdown")!)).not.toContain("Description");
  });
});

describe("saving", () => {
  it("an untouched add stores the defaults; a removed field is stored as null", async () => {
    const { save, container } = setup({ defaultPosition: { x: 40, y: 60 } });
    fireEvent.click(removeOf(container, "Owner"));
    const input = await save();
    expect(input).toEqual({
      title: "",
      description: null,
      eventDate: null,
      x: 40,
      y: 60,
      color: null,
      confidence: null,
      impactMagnitude: null,
      paramValues: [
        { paramDefId: "status", value: "low", isEnabled: true, showOnCard: true },
        { paramDefId: "owner", value: null, isEnabled: true, showOnCard: false },
        { paramDefId: "done", value: "false", isEnabled: true, showOnCard: true },
      ],
      tags: [],
    });
  });

  it("takes position, confidence, impact and a note's text from the store at save time", async () => {
    const opened = makeNode("n", { title: "A", x: 1, y: 2, kind: "note", description: "old", confidence: 3 });
    const { rerender, save, input } = setup({ node: opened });
    fireEvent.change(input("#node-title"), { target: { value: "  Alpha  " } });
    const moved = { ...opened, x: 300, y: 400, description: "typed on the card", confidence: 5, impactMagnitude: 2 };
    rerender({ allNodes: [moved] });
    expect(input("#node-title").value).toBe("  Alpha  ");
    const sent = await save();
    expect(sent).toMatchObject({
      id: "n",
      title: "Alpha",
      x: 300,
      y: 400,
      description: "typed on the card",
      confidence: 5,
      impactMagnitude: 2,
    });
  });

  it("a refused save shows its message and clears the busy state", async () => {
    const { save, onSave, container } = setup({ node: makeNode("n") });
    onSave.mockRejectedValueOnce(new Error("disk full"));
    await save();
    expect(container.querySelector(".form-error")?.textContent).toBe("Save failed: disk full");
    expect(button("Save Changes").disabled).toBe(false);
  });

  it("another node resets the working copy; the same node keeps it", () => {
    const a = makeNode("a", { title: "A" });
    const { rerender, input, container } = setup({ node: a });
    fireEvent.change(input("#node-title"), { target: { value: "edited" } });
    rerender({ node: { ...a, title: "A saved" } });
    expect(input("#node-title").value).toBe("edited");
    expect(container.querySelector(".detail-panel__title")?.textContent).toBe("A saved");
    rerender({ node: makeNode("b", { title: "B" }), allNodes: [makeNode("b", { title: "B" })] });
    expect(input("#node-title").value).toBe("B");
  });
});

describe("tags", () => {
  it("adds trimmed tags without trailing commas, skips repeats, Backspace takes the last", async () => {
    const { input, container, save } = setup({ node: makeNode("n") });
    const tag = input(".tag-chip-input");
    const type = (text: string, key: string) => {
      fireEvent.change(tag, { target: { value: text } });
      fireEvent.keyDown(tag, { key });
    };
    type(" risk,, ", "Enter");
    type("risk", ",");
    type("cost", "Enter");
    const chips = () => Array.from(container.querySelectorAll(".tag-chip")).map((c) => c.textContent);
    expect(chips()).toEqual(["risk", "cost"]);
    expect(hasButton('Remove tag "risk"')).toBe(true);
    fireEvent.change(tag, { target: { value: "" } });
    fireEvent.keyDown(tag, { key: "Backspace" });
    expect(chips()).toEqual(["risk"]);
    expect((await save()).tags).toEqual(["risk"]);
  });
});

describe("links", () => {
  const linked = makeNode("n", {
    links: [
      { id: "l1", nodeId: "n", url: "example.com", label: null },
      { id: "l2", nodeId: "n", url: "HTTPS://X", label: "Big" },
    ],
  });

  it("open with https:// in front unless they name a scheme", async () => {
    bridge = installBridge();
    setup({ node: linked });
    fireEvent.click(button("example.com"));
    fireEvent.click(button("Big"));
    await waitFor(() => expect(bridge!.calls).toHaveLength(2));
    expect(bridge!.calls.map((c) => (c.args as { url: string }).url)).toEqual(["https://example.com", "https://X"]);
  });

  it("show the store's list and add a trimmed URL with no label when it is blank", async () => {
    const onAddLink = vi.fn(async () => {});
    const { container, rerender } = setup({ node: linked, onAddLink });
    const [url, label] = Array.from(container.querySelectorAll(".link-add input")) as HTMLInputElement[];
    expect(button(" Add Link").disabled).toBe(true);
    fireEvent.change(url, { target: { value: "  example.org " } });
    fireEvent.change(label, { target: { value: "  " } });
    fireEvent.keyDown(label, { key: "Enter" });
    expect(onAddLink).toHaveBeenCalledWith({ nodeId: "n", url: "example.org", label: null });
    expect(url.value).toBe("");
    rerender({ allNodes: [{ ...linked, links: [] }] });
    expect(container.querySelector(".form-hint")?.textContent).toBe("No links yet");
  });
});

describe("footer and side parts", () => {
  it("edit mode offers delete, copy and pin, and lists each connected node once", () => {
    const node = makeNode("a", { dateAdded: "2025-07-04T10:00:00Z" });
    const nodes: TesNode[] = [node, makeNode("b", { title: "Bee" }), makeNode("c", { title: "Sea" })];
    const edges: TesEdge[] = [
      makeEdge("e1", "a", "b"),
      makeEdge("e2", "c", "a"),
      makeEdge("e3", "b", "a"),
      makeEdge("e4", "a", "gone"),
    ];
    const onNavigateToNode = vi.fn();
    const onDelete = vi.fn();
    const { container } = setup({ node, allNodes: nodes, edges, onNavigateToNode, onDelete, isPinned: true });
    expect(container.querySelector(".node-meta-added")?.textContent).toBe("Added 2025-07-04");
    expect(container.querySelector(".connected-nodes__count")?.textContent).toBe("2");
    fireEvent.click(button("Sea"));
    expect(onNavigateToNode).toHaveBeenCalledWith(nodes[2]);
    fireEvent.click(button(" Delete"));
    expect(onDelete).toHaveBeenCalledWith("a");
    expect(button("Unpin position").className).toContain("btn--on");
  });

  it("choosing the chosen accent colour again clears it", async () => {
    const { container, save } = setup({ node: makeNode("n", { color: "#00b0c8" }) });
    expect(container.querySelectorAll(".color-swatch:not(.color-swatch--clear)")).toHaveLength(8);
    fireEvent.click(button("#00b0c8"));
    expect(container.querySelector(".form-hint")?.textContent).toBe("Using field color");
    expect((await save()).color).toBeNull();
    fireEvent.click(button("#7766aa"));
    expect((await save()).color).toBe("#7766aa");
  });
});

function mediaItem(id: string, over: Partial<NodeMedia> = {}): NodeMedia {
  return {
    id,
    nodeId: "n",
    label: "",
    src: `/pics/${id}.png`,
    srcType: "file",
    mediaType: "image",
    sortOrder: 0,
    showOnCard: true,
    ...over,
  };
}

describe("media", () => {
  it("a media node without media opens one row of its type that cannot be cancelled", () => {
    const { container } = setup({ node: makeNode("n", { kind: "image" }) });
    expect(container.querySelector(".media-add .media-item__label")?.textContent).toBe("New image");
    expect(hasButton("Cancel")).toBe(false);
    expect(button(" Add").disabled).toBe(true);
  });

  it("offers delete only for items of another type, and moves inside the list's ends", () => {
    const node = makeNode("n", {
      kind: "image",
      media: [mediaItem("a"), mediaItem("b", { mediaType: "audio", src: "/s/b.mp3" })],
    });
    const onReorderMedia = vi.fn();
    const { container } = setup({ node, onReorderMedia });
    const blocks = () => Array.from(container.querySelectorAll(".media-item")) as HTMLElement[];
    expect(blocks().map((b) => hasButton("Delete", b))).toEqual([false, true]);
    expect(blocks().map((b) => [button("Move up", b).disabled, button("Move down", b).disabled])).toEqual([
      [true, false],
      [false, true],
    ]);
    fireEvent.click(button("Move up", blocks()[1]));
    expect(onReorderMedia).toHaveBeenCalledWith("n", "b", "up");
    expect(blocks().map((b) => b.querySelector(".media-item__label")?.textContent)).toEqual(["b.mp3", "a.png"]);
    fireEvent.click(button("Delete", blocks()[0]));
    expect(hasButton("Move up")).toBe(false);
  });

  it("a blank edit source is not applied and a refused edit stops the save", async () => {
    const onUpdateMedia = vi.fn(async () => Promise.reject("no such file"));
    const node = makeNode("n", { media: [mediaItem("a", { srcType: "url", src: "https://x/a.png" })] });
    const { container, save, onSave } = setup({ node, onUpdateMedia });
    fireEvent.click(button("Edit"));
    const source = container.querySelector('.media-add input[placeholder="https://…"]')!;
    fireEvent.change(source, { target: { value: "  " } });
    await save();
    expect(onUpdateMedia).not.toHaveBeenCalled();
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(container.querySelector(".media-add")).not.toBeNull();
    fireEvent.change(source, { target: { value: " https://x/b.png " } });
    onSave.mockClear();
    await save();
    expect(onUpdateMedia).toHaveBeenCalledWith("a", "n", null, "https://x/b.png", "url");
    expect(onSave).not.toHaveBeenCalled();
    expect(container.querySelector(".form-error")?.textContent).toBe("Save failed: media: no such file");
  });

  it("a row whose addition fails during a save stays with its message; the node is still saved", async () => {
    bridge = installBridge((cmd) => (cmd === "shell:dialog_open" ? "/docs/Plan 2.pdf" : null));
    const onAddMedia = vi.fn(async () => Promise.reject(new Error("disk full")));
    const { container, save, onSave, input } = setup({ node: makeNode("n", { kind: "file", title: "" }), onAddMedia });
    fireEvent.click(button(" Browse"));
    await waitFor(() => expect(input(".media-add__path").value).toBe("/docs/Plan 2.pdf"));
    expect(bridge.calls[0].args).toEqual({ multiple: false, directory: false });
    const label = container.querySelector('.media-add input[placeholder="Label (optional)"]') as HTMLInputElement;
    expect(label.value).toBe("Plan 2.pdf");
    expect(input("#node-title").value).toBe("Plan 2.pdf");
    const sent = await save();
    expect(onAddMedia).toHaveBeenCalledWith({
      nodeId: "n",
      label: "Plan 2.pdf",
      src: "/docs/Plan 2.pdf",
      srcType: "file",
      mediaType: "file",
      showOnCard: true,
    });
    expect(sent.title).toBe("Plan 2.pdf");
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(container.querySelector(".form-error")?.textContent).toBe("Save failed: media: disk full");
    expect(input(".media-add__path").value).toBe("/docs/Plan 2.pdf");
  });

  it("a refused open of a file is shown; a link source goes to the opener", async () => {
    bridge = installBridge((cmd) => {
      if (cmd === "shell:open_path") throw "Not allowed to open path";
      return null;
    });
    const node = makeNode("n", { media: [mediaItem("a"), mediaItem("b", { srcType: "url", src: "https://x/b.png" })] });
    const { container } = setup({ node });
    const [file, link] = Array.from(container.querySelectorAll(".media-item")) as HTMLElement[];
    fireEvent.click(button("Open externally", file));
    await waitFor(() => expect(container.querySelector(".form-error")?.textContent).toBe("Not allowed to open path"));
    fireEvent.click(button("Open externally", link));
    await waitFor(() => expect(bridge!.calls.map((c) => c.cmd)).toEqual(["shell:open_path", "shell:open_url"]));
  });

  it("picture dialogs are filtered to picture files; a plain file row has no filter", async () => {
    bridge = installBridge(() => null);
    const { addField } = setup({ node: makeNode("n") });
    addField(" Image");
    fireEvent.click(button(" Browse"));
    await waitFor(() => expect(bridge!.calls).toHaveLength(1));
    expect(bridge.calls[0].args).toMatchObject({
      filters: [{ name: "Image", extensions: ["jpg", "jpeg", "png", "gif", "webp", "svg", "bmp", "avif"] }],
    });
  });
});

describe("read-only", () => {
  it("leaves only the navigation buttons and copy working", () => {
    const node = makeNode("a", {
      links: [{ id: "l", nodeId: "a", url: "example.com", label: null }],
      media: [mediaItem("m")],
      paramValues: [nodeValue("a", "status", "high")],
    });
    const { container } = setup({
      node,
      readOnly: true,
      allNodes: [node, makeNode("b")],
      edges: [makeEdge("e", "a", "b")],
      onDelete: vi.fn(),
      onTogglePin: vi.fn(),
    });
    expect(container.querySelector(".detail-panel--readonly .panel-readonly-note")).not.toBeNull();
    const body = container.querySelector(".detail-panel__body")!;
    const enabled = Array.from(body.querySelectorAll("button, input, select, textarea")).filter(
      (el) => !(el as HTMLInputElement).disabled,
    );
    expect(enabled.every((el) => el.classList.contains("nav-allowed"))).toBe(true);
    expect(enabled.map((el) => el.getAttribute("title") ?? el.textContent)).toEqual([
      "example.com",
      "Preview",
      "Open externally",
      "Connected to 1",
      "b",
    ]);
    const footer = container.querySelector(".detail-panel__footer")!;
    expect(
      buttons(footer)
        .filter((b) => !b.disabled)
        .map((b) => b.title),
    ).toEqual(["Copy node ID to clipboard"]);
  });
});
