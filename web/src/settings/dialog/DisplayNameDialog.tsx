// The small dialog that asks for the user's display name and stores it. Its caller
// closes it after the confirmation.

import { useRef, useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import { ModalForm } from "../../modal/ModalForm";
import { validDisplayName } from "../../session/displayName";
import { DisplayNameField } from "../../session/DisplayNameField";
import { useDisplayName, useOpeningFocus } from "../../session/useDisplayName";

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
  const [name, setName] = useDisplayName(initialName);
  const [saving, setSaving] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  useOpeningFocus(input, true);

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
    <ModalForm
      title={title}
      submitLabel={confirmLabel}
      submitDisabled={!valid || saving}
      onSubmit={() => void submit()}
      onCancel={onCancel}
    >
      <div className="form-group">
        <label className="form-label" htmlFor="display-name-input">
          Display name
        </label>
        <DisplayNameField id="display-name-input" inputRef={input} value={name} onChange={setName} />
        <p className="form-hint">{description}</p>
      </div>
    </ModalForm>
  );
}
