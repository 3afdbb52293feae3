// Naming the node that quick connect makes and joins to the selected one.

import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { useLatest } from "../util/useLatest";
import { LightningIcon } from "../icons/icons";

export interface QuickConnectDialogProps {
  sourceTitle: string;
  onConfirm: (title: string) => void;
  onCancel: () => void;
}

export function QuickConnectDialog({ sourceTitle, onConfirm, onCancel }: QuickConnectDialogProps) {
  const [title, setTitle] = useState("");
  const cancel = useLatest(onCancel);
  const blank = title.trim() === "";

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") cancel.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [cancel]);

  const confirm = () => {
    if (!blank) onConfirm(title.trim());
  };

  return createPortal(
    <div className="quick-connect-backdrop" onClick={onCancel}>
      <div
        className="quick-connect-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Quick connect"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="quick-connect-dialog__header">
          <LightningIcon />
          <span>
            {"Connect from "}
            <span className="quick-connect-dialog__source">{sourceTitle}</span>
          </span>
          <button type="button" className="icon-btn" aria-label="Close" title="Close" onClick={onCancel}>
            ×
          </button>
        </div>
        <div className="quick-connect-dialog__body">
          <input
            placeholder="New node title…"
            autoFocus
            value={title}
            onChange={(e) => setTitle(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                confirm();
              }
            }}
          />
        </div>
        <div className="quick-connect-dialog__footer">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn btn--primary" disabled={blank} onClick={confirm}>
            <LightningIcon size={12} />
            {" Create + Connect"}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
