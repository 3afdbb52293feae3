// The small menu of node kinds with one-letter keys, opened where a new node should go.

import { useEffect, useState, type ReactNode } from "react";
import type { Point } from "../util/positions";
import { useLatest } from "../util/useLatest";
import { PlusIcon, FileLineIcon, FilmIcon, ImageIcon, MusicIcon, StickyNoteIcon } from "../icons/icons";
import { MenuLayer } from "./MenuLayer";

export interface CreateKind {
  kind: string;
  label: string;
  key: string;
  icon: ReactNode;
}

export const CREATE_KINDS: readonly CreateKind[] = [
  { kind: "standard", label: "Node", key: "N", icon: <PlusIcon size={12} /> },
  { kind: "note", label: "Note", key: "T", icon: <StickyNoteIcon size={12} /> },
  { kind: "image", label: "Image", key: "I", icon: <ImageIcon size={12} /> },
  { kind: "video", label: "Video", key: "V", icon: <FilmIcon size={12} /> },
  { kind: "audio", label: "Audio", key: "A", icon: <MusicIcon size={12} /> },
  { kind: "file", label: "File", key: "F", icon: <FileLineIcon size={12} /> },
];

/** The room the picker keeps from the window's bottom edge. */
const PICKER_HEIGHT_ROOM = 176;

export interface CreateTypePickerProps {
  pos: Point;
  onPick: (kind: string) => void;
  onClose: () => void;
}

export function CreateTypePicker({ pos, onPick, onClose }: CreateTypePickerProps) {
  const [active, setActive] = useState(0);
  const latest = useLatest({ active, onPick, onClose });

  // The picker's keys come before every other handler of the page, and stop there.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { active: current, onPick: pick, onClose: close } = latest.current;
      const n = CREATE_KINDS.length;
      const byLetter = CREATE_KINDS.findIndex((k) => k.key === e.key.toUpperCase());
      if (e.key === "Escape") close();
      else if (e.key === "Enter") pick(CREATE_KINDS[current].kind);
      else if (e.key === "ArrowDown") setActive((current + 1) % n);
      else if (e.key === "ArrowUp") setActive((current + n - 1) % n);
      else if (e.key.length === 1 && byLetter >= 0) pick(CREATE_KINDS[byLetter].kind);
      else return;
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [latest]);

  return (
    <MenuLayer
      at={pos}
      heightRoom={PICKER_HEIGHT_ROOM}
      className="create-type-picker"
      closeOn="click"
      onClose={onClose}
    >
      <div className="create-type-picker__header">Add graph object</div>
      {CREATE_KINDS.map((k, i) => (
        <button
          key={k.kind}
          type="button"
          role="menuitem"
          className={
            "context-menu-item create-type-picker__item" + (i === active ? " create-type-picker__item--active" : "")
          }
          onMouseEnter={() => setActive(i)}
          onClick={() => onPick(k.kind)}
        >
          {k.icon}
          <span className="create-type-picker__label">{k.label}</span>
          <span className="create-type-picker__key">{k.key}</span>
        </button>
      ))}
    </MenuLayer>
  );
}
