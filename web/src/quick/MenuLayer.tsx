// The layer of the picker and the text-field menu: a page-wide overlay that closes
// the menu, and the menu kept inside the window at its point.

import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import type { Point } from "../util/positions";

/** The room a menu keeps from the window's right edge. */
export const MENU_WIDTH_ROOM = 184;

/** The menu's top-left corner: at the point, moved left and up as far as needed, never closer than 4 to the edges. */
export function clampMenu(at: Point, heightRoom: number, win = { w: window.innerWidth, h: window.innerHeight }): Point {
  return {
    x: Math.max(4, Math.min(at.x, win.w - MENU_WIDTH_ROOM)),
    y: Math.max(4, Math.min(at.y, win.h - heightRoom)),
  };
}

export interface MenuLayerProps {
  at: Point;
  heightRoom: number;
  className: string;
  /** Whether a click or already a mouse press on the overlay closes the menu. */
  closeOn: "click" | "press";
  onClose: () => void;
  children: ReactNode;
}

/** Right clicks on the layer and its menu show no menu of the web view. */
export function MenuLayer({ at, heightRoom, className, closeOn, onClose, children }: MenuLayerProps) {
  const corner = clampMenu(at, heightRoom);
  const onOverlay = (e: { target: EventTarget; currentTarget: EventTarget }) => {
    if (e.target === e.currentTarget) onClose();
  };
  return createPortal(
    <div
      className="context-menu-overlay"
      onClick={closeOn === "click" ? onOverlay : undefined}
      onMouseDown={closeOn === "press" ? onOverlay : undefined}
      onContextMenu={(e) => e.preventDefault()}
    >
      <div className={"canvas-context-menu " + className} role="menu" style={{ left: corner.x, top: corner.y }}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
