import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NodeMedia } from "../api/types";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { FilePreview } from "./FilePreview";
import { NoteBody } from "./NoteBody";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Note({ commit, onEditing }: { commit: (id: string, t: string) => void; onEditing?: (e: boolean) => void }) {
  const [editing, setEditing] = useState(false);
  return (
    <NoteBody
      nodeId="n1"
      text="# Hi"
      markdown
      editing={editing}
      setEditing={(e) => {
        onEditing?.(e);
        setEditing(e);
      }}
      commit={commit}
      readOnly={false}
    />
  );
}

describe("note body", () => {
  it.each([
    [5, true],
    [6, false],
  ])("two clicks 499 ms and %s px apart edit: %s", (dx, edits) => {
    vi.useFakeTimers();
    const onEditing = vi.fn();
    const { container } = render(<Note commit={() => {}} onEditing={onEditing} />);
    const body = container.querySelector(".node-card__note-body")!;
    body.getBoundingClientRect = () => ({ left: 0, top: 0, right: 200, bottom: 100 }) as DOMRect;
    fireEvent.click(body, { clientX: 50, clientY: 50 });
    vi.advanceTimersByTime(499);
    const passedOn = fireEvent.click(body, { clientX: 50 + dx, clientY: 50 });
    expect(passedOn).toBe(!edits);
    expect(onEditing.mock.calls).toEqual(edits ? [[true]] : []);
    expect(!!container.querySelector("textarea.node-card__note-edit")).toBe(edits);
  });

  it("stores once 400 ms after typing, at once on leaving, and an emptied text as empty", () => {
    vi.useFakeTimers();
    const commit = vi.fn();
    const { container } = render(<Note commit={commit} />);
    const body = container.querySelector(".node-card__note-body")!;
    body.getBoundingClientRect = () => ({ left: 0, top: 0, right: 200, bottom: 100 }) as DOMRect;
    fireEvent.click(body, { clientX: 5, clientY: 5 });
    fireEvent.click(body, { clientX: 5, clientY: 5 });
    const area = container.querySelector("textarea")!;
    expect(document.activeElement).toBe(area);
    expect(area.selectionStart).toBe(4);
    fireEvent.change(area, { target: { value: "# Hi a" } });
    vi.advanceTimersByTime(200);
    fireEvent.change(area, { target: { value: "# Hi ab" } });
    vi.advanceTimersByTime(399);
    expect(commit).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(commit.mock.calls).toEqual([["n1", "# Hi ab"]]);
    fireEvent.change(area, { target: { value: "" } });
    fireEvent.blur(area);
    expect(commit.mock.calls).toEqual([
      ["n1", "# Hi ab"],
      ["n1", ""],
    ]);
    vi.advanceTimersByTime(1000);
    expect(commit).toHaveBeenCalledTimes(2);
    expect(container.querySelector("textarea")).toBeNull();
  });
});

describe("note editor", () => {
  it("keeps the typed text over stored changes while editing, and starts from the stored text of another node", () => {
    const commit = vi.fn();
    const editor = (nodeId: string, text: string) => (
      <NoteBody
        nodeId={nodeId}
        text={text}
        markdown={false}
        editing
        setEditing={() => {}}
        commit={commit}
        readOnly={false}
      />
    );
    const { container, rerender } = render(editor("n1", "first"));
    const area = () => container.querySelector("textarea")!;
    expect(document.activeElement).toBe(area());
    rerender(editor("n1", "from a peer"));
    expect(area().value).toBe("first");
    fireEvent.change(area(), { target: { value: "first, typed" } });
    rerender(editor("n1", "first, typed"));
    rerender(editor("n1", "from a peer again"));
    expect(area().value).toBe("first, typed");
    expect(commit).not.toHaveBeenCalled();

    // Another node's editor: the typed text is stored for its own node at once.
    rerender(editor("n2", "second"));
    expect(area().value).toBe("second");
    expect(commit.mock.calls).toEqual([["n1", "first, typed"]]);
  });
});

const media = (src: string, label = ""): NodeMedia => ({
  id: "m1",
  nodeId: "n1",
  label,
  src,
  srcType: "file",
  mediaType: "file",
  sortOrder: 0,
  showOnCard: true,
});

describe("file preview", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());
  const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

  it("never asks for an old office file's thumbnail and shows the icon", async () => {
    bridge = installBridge(() => [1, 2, 3]);
    const { container } = render(<FilePreview item={media("/d/a.doc")} url="u" showThumbnail guest={false} />);
    await settle();
    expect(bridge.calls).toEqual([]);
    expect(container.querySelector(".file-preview__ext")?.textContent).toBe("DOC");
  });

  it("shows the icon for a blank text head", async () => {
    bridge = installBridge(() => "  \n\t");
    const { container } = render(<FilePreview item={media("/d/a.txt")} url="u" showThumbnail guest={false} />);
    await settle();
    expect(bridge.calls).toEqual([{ cmd: "read_text_file_head", args: { path: "/d/a.txt", maxBytes: 4000 } }]);
    expect(container.querySelector(".file-preview__text")).toBeNull();
    expect(container.querySelector(".file-preview__ext")?.textContent).toBe("TXT");
  });

  it("drops a read that answers after the source changed", async () => {
    const answers: Record<string, (text: string) => void> = {};
    bridge = installBridge((_cmd, args) => new Promise((resolve) => (answers[args.path] = resolve)));
    const { container, rerender } = render(
      <FilePreview item={media("/d/old.md")} url="u" showThumbnail guest={false} />,
    );
    await settle();
    rerender(<FilePreview item={media("/d/new.md")} url="u" showThumbnail guest={false} />);
    await settle();
    answers["/d/new.md"]("**new** [x](https://x)");
    await settle();
    answers["/d/old.md"]("old");
    await settle();
    const text = container.querySelector(".file-preview__text")!;
    expect(text.textContent).toBe("new x");
    expect(text.querySelector("strong")).not.toBeNull();
    fireEvent.click(text.querySelector("a.md-link")!);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["read_text_file_head", "read_text_file_head"]);
  });
});
