// Asks for a new project's name and template.

import { useState } from "react";
import { ModalDialog } from "../modal/ModalDialog";
import { PROJECT_TEMPLATES } from "./templates";

export function NewProjectDialog({
  onCreate,
  onCancel,
}: {
  onCreate: (name: string, presetId: string) => void;
  onCancel: () => void;
}) {
  const [name, setName] = useState("");
  const [presetId, setPresetId] = useState<string>(PROJECT_TEMPLATES[0].id);
  return (
    <ModalDialog title="New Project" size="sm" onClose={onCancel}>
      <form
        className="new-project"
        onSubmit={(e) => {
          e.preventDefault();
          onCreate(name.trim() || "Untitled Project", presetId);
        }}
      >
        <label className="new-project__field">
          Project name
          <input value={name} placeholder="Untitled Project" autoFocus onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="new-project__field">
          Preset
          <select value={presetId} onChange={(e) => setPresetId(e.target.value)}>
            {PROJECT_TEMPLATES.map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
        </label>
        <div className="modal-footer">
          <span className="modal-footer__spacer" />
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn--primary">
            Create
          </button>
        </div>
      </form>
    </ModalDialog>
  );
}
