// Copy, cut, paste and select-all on the page's editable text fields, in place of
// the web view's own menu there.

import { useEffect, useState, type MouseEvent, type ReactNode } from "react";
import type { Point } from "../util/positions";
import { copyText, readClipboardText } from "./clipboard";
import { CopyIcon, ClipboardIcon, ScissorsIcon, SelectAllIcon } from "../icons/icons";
import { MenuLayer } from "./MenuLayer";

type TextField = HTMLInputElement | HTMLTextAreaElement;

const TEXT_TYPES = new Set(["text", "search", "url", "tel", "password", ""]);
/** The room the menu keeps from the window's bottom edge. */
const MENU_HEIGHT_ROOM = 140;

/** A text area or text-like input that is neither disabled nor read-only. */
export function editableTextField(target: EventTarget | null): TextField | null {
  if (target instanceof HTMLTextAreaElement) return target.disabled || target.readOnly ? null : target;
  if (!(target instanceof HTMLInputElement) || target.disabled || target.readOnly) return null;
  const type = (target.getAttribute("type") ?? "").toLowerCase();
  return TEXT_TYPES.has(type) ? target : null;
}

function selectedRange(field: TextField): [number, number] | null {
  const { selectionStart: start, selectionEnd: end } = field;
  return start !== null && end !== null && start !== end ? [start, end] : null;
}

interface Open {
  at: Point;
  field: TextField;
  /** The selection the menu was opened for; the right press itself may move the field's own. */
  range: [number, number] | null;
}

/** Deletes the range as typing would: the editing command first, so the field's undo sees it. */
function deleteRange(field: TextField, [start, end]: [number, number]) {
  const before = field.value;
  field.focus();
  field.setSelectionRange(start, end);
  if (document.execCommand("delete") && field.value !== before) return;
  field.setRangeText("", start, end, "end");
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

export function TextFieldMenu() {
  const [open, setOpen] = useState<Open | null>(null);

  // Requests on editable fields are taken before anything else sees them; the rest pass.
  useEffect(() => {
    const onMenu = (e: globalThis.MouseEvent) => {
      const field = editableTextField(e.target);
      if (!field) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      setOpen({ at: { x: e.clientX, y: e.clientY }, field, range: selectedRange(field) });
    };
    window.addEventListener("contextmenu", onMenu, true);
    return () => window.removeEventListener("contextmenu", onMenu, true);
  }, []);

  useEffect(() => {
    if (!open) return;
    const close = () => setOpen(null);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      close();
    };
    window.addEventListener("scroll", close, true);
    window.addEventListener("resize", close);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open]);

  if (!open) return null;
  const { field, range } = open;
  const selected = range ? field.value.slice(range[0], range[1]) : "";
  const close = () => setOpen(null);

  // Entries act on the press, so the field keeps its focus and selection.
  const entry = (icon: ReactNode, label: string, act: () => void | Promise<void>, disabled = false) => (
    <button
      type="button"
      role="menuitem"
      className="context-menu-item"
      disabled={disabled}
      onMouseDown={(e: MouseEvent) => {
        e.preventDefault();
        if (!disabled) void act();
      }}
    >
      {icon}
      {label}
    </button>
  );

  return (
    <MenuLayer at={open.at} heightRoom={MENU_HEIGHT_ROOM} className="text-field-menu" closeOn="press" onClose={close}>
      {entry(
        <CopyIcon size={12} />,
        " Copy",
        () => {
          void copyText(selected);
          close();
        },
        !range,
      )}
      {entry(
        <ScissorsIcon size={12} />,
        " Cut",
        () => {
          void copyText(selected);
          if (range) deleteRange(field, range);
          close();
        },
        !range,
      )}
      {entry(<ClipboardIcon size={12} />, " Paste", async () => {
        field.focus();
        const text = await readClipboardText();
        if (text !== "") {
          field.focus();
          document.execCommand("insertText", false, text);
        }
        close();
      })}
      <div className="context-menu-separator" role="separator" />
      {entry(<SelectAllIcon size={12} />, " Select All", () => {
        field.focus();
        field.select();
        close();
      })}
    </MenuLayer>
  );
}
