// A small modal dialog that is one form: its fields, then Cancel and the submit button.

import type { ReactNode } from "react";
import { ModalDialog } from "./ModalDialog";

export interface ModalFormProps {
  title: string;
  submitLabel: string;
  submitDisabled: boolean;
  onSubmit: () => void;
  onCancel: () => void;
  /** Shown above the fields while set. */
  error?: string | null;
  bodyClassName?: string;
  children: ReactNode;
}

export function ModalForm(props: ModalFormProps) {
  const { title, submitLabel, submitDisabled, onSubmit, onCancel, error = null, bodyClassName, children } = props;
  return (
    <ModalDialog title={title} size="sm" onClose={onCancel}>
      {error !== null && <div className="modal-error">{error}</div>}
      <form
        onSubmit={(e) => {
          e.preventDefault();
          onSubmit();
        }}
      >
        <div className={bodyClassName ? "modal-body " + bodyClassName : "modal-body"}>{children}</div>
        <div className="modal-footer">
          <button type="button" className="btn btn--ghost btn--sm" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn--primary btn--sm" disabled={submitDisabled}>
            {submitLabel}
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
