// Asks whether to save a project with unsaved changes before its tab closes or
// the window quits.

import type { TabInfo } from "../api/types";
import { ModalDialog } from "../modal/ModalDialog";

export interface UnsavedChangesDialogProps {
  tab: Pick<TabInfo, "name" | "savePath">;
  quitting?: boolean;
  progress?: { index: number; total: number };
  busy: boolean;
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
}

function Message({ tab, quitting }: Pick<UnsavedChangesDialogProps, "tab" | "quitting">) {
  const name = `“${tab.name}”`;
  if (quitting)
    return (
      <p>
        {name} has unsaved changes that aren’t in its file yet. Save them before quitting?
        {!tab.savePath && " (This project has never been saved to a file.)"}
      </p>
    );
  if (!tab.savePath)
    return (
      <p>
        {name} has never been saved to a file. If you close it now, its contents will be <b>permanently lost</b>.
      </p>
    );
  return <p>{name} has unsaved changes that aren’t in its file yet. Closing without saving will discard them.</p>;
}

export function UnsavedChangesDialog({
  tab,
  quitting = false,
  progress,
  busy,
  onSave,
  onDiscard,
  onCancel,
}: UnsavedChangesDialogProps) {
  return (
    <ModalDialog
      title={quitting ? "Save before quitting?" : "Unsaved Changes"}
      size="sm"
      onClose={() => {
        if (!busy) onCancel();
      }}
    >
      {quitting && progress && progress.total > 1 && (
        <p>
          <b>
            Project {progress.index + 1} of {progress.total}
          </b>
        </p>
      )}
      <Message tab={tab} quitting={quitting} />
      <div className="modal-footer">
        <button type="button" className="btn btn--danger" disabled={busy} onClick={onDiscard}>
          Don’t Save
        </button>
        <span className="modal-footer__spacer" />
        <button type="button" className="btn" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn--primary" disabled={busy} onClick={onSave}>
          {busy ? (
            <>
              <span className="spinner" aria-hidden="true" /> Saving…
            </>
          ) : tab.savePath ? (
            "Save"
          ) : (
            "Save As…"
          )}
        </button>
      </div>
    </ModalDialog>
  );
}
