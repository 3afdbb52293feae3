// The frame every right-hand side panel shares: a header with the title and a
// close button, the read-only note and errors above the fields, and a footer.

import type { ReactNode } from "react";
import { CloseIcon, LineIcon } from "../icons/icons";

export interface PanelFrameProps {
  title: string;
  /** The tooltip of a title that may be cut. */
  titleTip?: string;
  readOnly: boolean;
  readOnlyNote: string;
  errors: readonly string[];
  closeDisabled?: boolean;
  onClose: () => void;
  footer: ReactNode;
  children: ReactNode;
}

export function PanelFrame(props: PanelFrameProps) {
  const { readOnly } = props;
  return (
    <div className={readOnly ? "detail-panel detail-panel--readonly" : "detail-panel"}>
      <div className="detail-panel__header">
        <span className="detail-panel__title" title={props.titleTip}>
          {props.title}
        </span>
        <button
          type="button"
          className="icon-btn"
          title="Close"
          aria-label="Close"
          disabled={props.closeDisabled}
          onClick={props.onClose}
        >
          <CloseIcon />
        </button>
      </div>
      <div className="detail-panel__body">
        {readOnly && <div className="panel-readonly-note">{props.readOnlyNote}</div>}
        {props.errors.map((text, i) => (
          <div key={i} className="form-error">
            {text}
          </div>
        ))}
        <div className="panel-edit-fieldset">{props.children}</div>
      </div>
      <div className="detail-panel__footer">{props.footer}</div>
    </div>
  );
}

export function SpinnerIcon(props: { size?: number }) {
  return (
    <LineIcon {...props}>
      <path d="M8 2.5a5.5 5.5 0 1 1-5.5 5.5" />
    </LineIcon>
  );
}

/** A button's text, or a turning spinner and the busy text while its work runs. */
export function BusyLabel({ busy, busyText, children }: { busy: boolean; busyText: string; children: ReactNode }) {
  if (!busy) return <>{children}</>;
  return (
    <>
      <span className="spin">
        <SpinnerIcon size={12} />
      </span>
      {busyText}
    </>
  );
}
