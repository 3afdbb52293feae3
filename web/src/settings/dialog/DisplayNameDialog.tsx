// The small dialog that asks for the user's display name and stores it. Its caller
// closes it after the confirmation.

import { useEffect, useRef, useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import { RefreshIcon } from "../../icons/icons";
import { ModalDialog } from "../../modal/ModalDialog";
import { DISPLAY_NAME_MAX, suggestDisplayName, validDisplayName } from "../../session/displayName";

export interface DisplayNameDialogProps {
  title?: string;
  description?: string;
  confirmLabel?: string;
  initialName?: string;
  onConfirm: (name: string) => void;
  onCancel: () => void;
}

export function DisplayNameDialog({
  title = "Your display name",
  description = "Shown to others in shared sessions. You can change it anytime.",
  confirmLabel = "Save",
  initialName,
  onConfirm,
  onCancel,
}: DisplayNameDialogProps) {
  const [name, setName] = useState(initialName ?? "");
  const [saving, setSaving] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const asksStored = useRef(initialName === undefined);

  useEffect(() => {
    let live = true;
    if (asksStored.current)
      nativeApi.getDisplayName().then(
        (stored) => live && setName(stored.trim() ? stored : suggestDisplayName()),
        () => live && setName(suggestDisplayName()),
      );
    const focus = setTimeout(() => {
      input.current?.focus();
      input.current?.select();
    }, 10);
    return () => {
      live = false;
      clearTimeout(focus);
    };
  }, []);

  const valid = validDisplayName(name);
  const submit = async () => {
    if (!valid || saving) return;
    const trimmed = name.trim();
    setSaving(true);
    try {
      await nativeApi.setDisplayName(trimmed);
    } catch {
      // The name is confirmed even when it could not be stored.
    }
    setSaving(false);
    onConfirm(trimmed);
  };

  return (
    <ModalDialog title={title} size="sm" onClose={onCancel}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div className="modal-body">
          <div className="form-group">
            <label className="form-label" htmlFor="display-name-input">
              Display name
            </label>
            <div className="field-row">
              <input
                id="display-name-input"
                ref={input}
                value={name}
                maxLength={DISPLAY_NAME_MAX}
                spellCheck={false}
                placeholder="e.g. Ada"
                onChange={(e) => setName(e.target.value)}
              />
              <button
                type="button"
                className="icon-btn"
                title="Suggest another name"
                aria-label="Suggest another name"
                onClick={() => setName(suggestDisplayName())}
              >
                <RefreshIcon />
              </button>
            </div>
            <p className="form-hint">{description}</p>
          </div>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn--ghost btn--sm" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn--primary btn--sm" disabled={!valid || saving}>
            {confirmLabel}
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
