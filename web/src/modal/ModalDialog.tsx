// The one modal frame of the interface. Open dialogs form a stack: Escape closes
// the topmost only, and a mouse-down on the backdrop itself closes its dialog.

import { useEffect, useId, type ReactNode } from "react";
import { useLatest } from "../util/useLatest";

const stack: symbol[] = [];

export interface ModalDialogProps {
  title: ReactNode;
  onClose: () => void;
  size?: "sm" | "md";
  children?: ReactNode;
}

export function ModalDialog({ title, onClose, size = "md", children }: ModalDialogProps) {
  const titleId = useId();
  const close = useLatest(onClose);

  useEffect(() => {
    const me = Symbol("modal");
    stack.push(me);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || stack[stack.length - 1] !== me) return;
      e.preventDefault();
      e.stopPropagation();
      close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      stack.splice(stack.indexOf(me), 1);
    };
  }, [close]);

  return (
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close.current();
      }}
    >
      <div
        className={"modal-panel" + (size === "sm" ? " modal-panel--sm" : "")}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <div className="modal-header">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="icon-btn" aria-label="Close" title="Close" onClick={() => close.current()}>
            <svg width="12" height="12" viewBox="0 0 10 10" aria-hidden="true" stroke="currentColor" strokeWidth="1.5">
              <path d="M1 1l8 8M9 1L1 9" />
            </svg>
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
