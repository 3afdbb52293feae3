import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { TesNode } from "../api/types";
import { SettingsProvider } from "../settings/SettingsProvider";
import { installBridge, type FakeBridge } from "../test/fakeBridge";
import { makeNode } from "../test/memoryGraphApi";
import { CreateTypePicker } from "./CreateTypePicker";
import { QuickConnectDialog } from "./QuickConnectDialog";
import { QuickFindDialog } from "./QuickFindDialog";
import { TextFieldMenu } from "./TextFieldMenu";

let bridge: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  bridge?.uninstall();
  bridge = null;
});

const settings = { presetName: "P", paramDefs: [], edgeParamDefs: [] };

function quickFind(nodes: TesNode[]) {
  const onSelect = vi.fn();
  const onClose = vi.fn();
  render(
    <SettingsProvider seed={settings}>
      <QuickFindDialog nodes={nodes} onSelect={onSelect} onClose={onClose} />
    </SettingsProvider>,
  );
  const input = screen.getByPlaceholderText("Find node…") as HTMLInputElement;
  const titles = () => [...document.querySelectorAll(".quick-find-title")].map((e) => e.textContent);
  const active = () => document.querySelector(".quick-find-item--active .quick-find-title")?.textContent;
  return { input, titles, active, onSelect, onClose };
}

describe("QuickFindDialog", () => {
  // Nodes 0..29; the even ones are "Harbour n" with a date in 1990 + n, the odd ones "Mill n".
  const nodes = Array.from({ length: 30 }, (_, i) =>
    makeNode(`n${i}`, {
      title: i % 2 === 0 ? `Harbour ${i}` : `Mill ${i}`,
      eventDate: i % 2 === 0 ? `${1990 + i}-05-01` : null,
      description: i === 29 ? "near the HARBOUR" : null,
    }),
  );

  it.each([
    ["", 12, "Harbour 0"],
    ["  harbour ", 12, "Harbour 0"], // 16 titles and one description match
    ["2014", 1, "Harbour 24"],
    ["mill 2", 5, "Mill 21"],
    ["nowhere", 0, undefined],
  ])("lists the first matches of %j in list order", (query, count, first) => {
    const q = quickFind(nodes);
    expect(document.activeElement).toBe(q.input);
    fireEvent.change(q.input, { target: { value: query } });
    expect(q.titles()).toHaveLength(count);
    expect(q.titles()[0]).toBe(first);
    expect(q.active()).toBe(first);
    expect(screen.queryByText("No matches") !== null).toBe(count === 0 && query.trim() !== "");
  });

  it("moves the active result within the list and chooses it with Enter", () => {
    const q = quickFind(nodes.slice(0, 3));
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown"]) fireEvent.keyDown(q.input, { key });
    expect(q.active()).toBe("Harbour 2");
    fireEvent.keyDown(q.input, { key: "ArrowUp" });
    expect(q.active()).toBe("Mill 1");
    // A new query makes its first result active again.
    fireEvent.change(q.input, { target: { value: "harbour" } });
    expect(q.active()).toBe("Harbour 0");
    fireEvent.keyDown(q.input, { key: "ArrowUp" });
    fireEvent.keyDown(q.input, { key: "ArrowDown" });
    fireEvent.keyDown(q.input, { key: "Enter" });
    expect(q.onSelect).toHaveBeenCalledExactlyOnceWith(nodes[2]);
    expect(q.onClose).toHaveBeenCalledOnce();
  });

  it("keeps the active result while the matches stay, and starts from the first when a list comes back", () => {
    const q = quickFind(nodes.slice(0, 6));
    const type = (value: string) => fireEvent.change(q.input, { target: { value } });
    type("harbour");
    fireEvent.keyDown(q.input, { key: "ArrowDown" });
    expect(q.active()).toBe("Harbour 2");
    type("harbou");
    expect(q.active()).toBe("Harbour 2");
    type("harbour 4");
    expect(q.titles()).toEqual(["Harbour 4"]);
    type("harbour");
    expect(q.active()).toBe("Harbour 0");
  });

  it("closes on Escape and on a click beside the dialog, not inside it", () => {
    const q = quickFind(nodes);
    fireEvent.click(document.querySelector(".quick-find-dialog")!);
    expect(q.onClose).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector(".quick-find-overlay")!);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(q.onClose).toHaveBeenCalledTimes(2);
    expect(q.onSelect).not.toHaveBeenCalled();
  });
});

describe("QuickConnectDialog", () => {
  it("confirms the trimmed title only when it is not blank", () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<QuickConnectDialog sourceTitle="Harbour" onConfirm={onConfirm} onCancel={onCancel} />);
    expect(document.querySelector(".quick-connect-dialog__header")?.textContent).toBe("Connect from Harbour×");
    const input = screen.getByPlaceholderText("New node title…");
    const create = screen.getByRole("button", { name: "Create + Connect" }) as HTMLButtonElement;
    fireEvent.change(input, { target: { value: "   " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect([create.disabled, onConfirm.mock.calls.length]).toEqual([true, 0]);
    fireEvent.change(input, { target: { value: "  Mill " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onConfirm).toHaveBeenCalledExactlyOnceWith("Mill");
    fireEvent.click(document.querySelector(".quick-connect-dialog")!);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector(".quick-connect-backdrop")!);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

describe("CreateTypePicker", () => {
  function picker(pos = { x: 10, y: 10 }) {
    const onPick = vi.fn();
    const onClose = vi.fn();
    render(<CreateTypePicker pos={pos} onPick={onPick} onClose={onClose} />);
    return { onPick, onClose };
  }

  it.each([
    [["i"], "image"],
    [["I"], "image"],
    [["ArrowUp", "Enter"], "file"],
    [["ArrowDown", "ArrowDown", "Enter"], "image"],
    [["Enter"], "standard"],
    [["t"], "note"],
  ])("keys %j pick %s before any other key handler sees them", (keys, kind) => {
    const p = picker();
    const page = vi.fn();
    window.addEventListener("keydown", page);
    try {
      for (const key of keys) expect(fireEvent.keyDown(document.body, { key })).toBe(false);
    } finally {
      window.removeEventListener("keydown", page);
    }
    expect(p.onPick).toHaveBeenLastCalledWith(kind);
    expect(page).not.toHaveBeenCalled();
  });

  it("lets other keys through, closes on Escape and stays inside the window", () => {
    const p = picker({ x: window.innerWidth - 10, y: window.innerHeight - 10 });
    const menu = document.querySelector(".create-type-picker") as HTMLElement;
    expect([menu.style.left, menu.style.top]).toEqual([
      `${window.innerWidth - 184}px`,
      `${window.innerHeight - 176}px`,
    ]);
    expect(fireEvent.keyDown(document.body, { key: "q" })).toBe(true);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect([p.onPick.mock.calls.length, p.onClose.mock.calls.length]).toEqual([0, 1]);
    expect([...menu.querySelectorAll(".create-type-picker__item")].map((b) => b.textContent)).toEqual([
      "NodeN",
      "NoteT",
      "ImageI",
      "VideoV",
      "AudioA",
      "FileF",
    ]);
  });
});

describe("TextFieldMenu", () => {
  function field(html: string) {
    render(<TextFieldMenu />);
    const host = document.createElement("div");
    host.innerHTML = html;
    document.body.appendChild(host);
    return host.firstElementChild as HTMLInputElement;
  }
  const entry = (name: string) => screen.getByRole("menuitem", { name }) as HTMLButtonElement;

  it.each([
    ['<input type="text" disabled>', false],
    ['<input type="text" readonly>', false],
    ['<input type="number">', false],
    ['<input type="checkbox">', false],
    ['<input type="email">', false],
    ["<textarea readonly></textarea>", false],
    ["<input>", true],
    ['<input type="search">', true],
    ['<input type="password">', true],
    ["<textarea></textarea>", true],
  ])("a right click in %s opens the menu: %s", (html, opens) => {
    const target = field(html);
    const passed = fireEvent.contextMenu(target, { clientX: 30, clientY: 40 });
    expect(passed).toBe(!opens);
    expect(document.querySelector(".text-field-menu") !== null).toBe(opens);
    target.parentElement!.remove();
  });

  it.each([
    ["", false],
    ["pasted", true],
  ])("Paste of %j inserts only a text that is not empty, and closes", async (clip, inserts) => {
    bridge = installBridge((cmd) => (cmd === "shell:clipboard_read_text" ? clip : null));
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    const target = field('<input type="text" value="abc">');
    fireEvent.contextMenu(target, { clientX: 5, clientY: 5 });
    expect([entry("Copy").disabled, entry("Cut").disabled]).toEqual([true, true]);
    await act(async () => {
      fireEvent.mouseDown(entry("Paste"));
    });
    expect(exec.mock.calls).toEqual(inserts ? [["insertText", false, clip]] : []);
    expect(document.querySelector(".text-field-menu")).toBeNull();
    expect(document.activeElement).toBe(target);
    target.parentElement!.remove();
  });

  it("cuts the selection through the shell's clipboard and closes on Escape", async () => {
    bridge = installBridge(() => null);
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    const target = field("<textarea>one two</textarea>");
    target.setSelectionRange(4, 7);
    fireEvent.contextMenu(target);
    // The press that opened the menu may move the field's caret: the menu keeps what was selected.
    target.setSelectionRange(1, 1);
    await act(async () => {
      fireEvent.mouseDown(entry("Cut"));
    });
    expect(bridge.calls).toEqual([{ cmd: "shell:clipboard_write_text", args: { text: "two" } }]);
    expect(exec.mock.calls).toEqual([["delete"]]);
    // The command did nothing here, so the range went as typing would remove it.
    expect(target.value).toBe("one ");
    fireEvent.contextMenu(target);
    const page = vi.fn();
    document.addEventListener("keydown", page);
    fireEvent.keyDown(target, { key: "Escape" });
    document.removeEventListener("keydown", page);
    expect([document.querySelector(".text-field-menu"), page.mock.calls.length]).toEqual([null, 0]);
    target.parentElement!.remove();
  });
});
