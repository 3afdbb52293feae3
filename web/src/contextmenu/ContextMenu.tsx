// One context menu at the pointer over a transparent layer that takes every click
// while it is open; an entry runs, then the menu closes.

import type { MouseEvent, ReactNode } from "react";
import { createPortal } from "react-dom";
import {
  ArrowLeftIcon,
  ArrowRightIcon,
  CopyIcon,
  LineIcon,
  LockIcon,
  MinusIcon,
  NetworkIcon,
  PencilIcon,
  PlusIcon,
  TrashIcon,
} from "../icons/icons";
import type { ContextMenuEntry, IconName } from "./menuEntries";

const ICONS: Record<IconName, () => ReactNode> = {
  plus: () => <PlusIcon size={12} />,
  square: () => (
    <LineIcon size={12}>
      <rect x="3" y="3" width="10" height="10" rx="1" />
    </LineIcon>
  ),
  lock: () => <LockIcon size={12} />,
  unlock: () => <LockIcon size={12} open />,
  minimize: () => <MinusIcon size={12} />,
  expand: () => <PlusIcon size={12} />,
  front: () => (
    <LineIcon size={12}>
      <rect x="6" y="6" width="7" height="7" />
      <path d="M3 10V3h7" />
    </LineIcon>
  ),
  back: () => (
    <LineIcon size={12}>
      <rect x="3" y="3" width="7" height="7" />
      <path d="M13 6v7H6" />
    </LineIcon>
  ),
  edit: () => <PencilIcon size={12} />,
  copy: () => <CopyIcon size={12} />,
  trash: () => <TrashIcon size={12} />,
  network: () => <NetworkIcon size={12} />,
  right: () => <ArrowRightIcon size={12} />,
  left: () => <ArrowLeftIcon size={12} />,
};

export interface ContextMenuProps {
  /** The pointer's window position, used unadjusted. */
  x: number;
  y: number;
  entries: ContextMenuEntry[];
  onClose: () => void;
}

/** Right-clicks on the layer or the menu open nothing. */
const swallow = (e: MouseEvent) => {
  e.preventDefault();
  e.stopPropagation();
};

export function ContextMenu({ x, y, entries, onClose }: ContextMenuProps) {
  return createPortal(
    <>
      <div className="context-menu-overlay" onClick={onClose} onContextMenu={swallow} />
      <div className="canvas-context-menu" role="menu" style={{ left: x, top: y }} onContextMenu={swallow}>
        {entries.map((entry, i) =>
          "sep" in entry ? (
            <div key={i} className="context-menu-separator" role="separator" />
          ) : (
            <button
              key={i}
              type="button"
              role="menuitem"
              className={entry.danger ? "context-menu-item context-menu-item--danger" : "context-menu-item"}
              onClick={() => {
                entry.run();
                onClose();
              }}
            >
              {entry.icon && ICONS[entry.icon]()}
              <span className="context-menu-item__label">{entry.label}</span>
              {entry.note && <span className="context-menu-item__note">{entry.note}</span>}
            </button>
          ),
        )}
      </div>
    </>,
    document.body,
  );
}
