// The side panel for several selected nodes at once: one choice field set to one
// value on all of them, and the auto-wire of the selection.

import { useState } from "react";
import { ListIcon } from "../../icons/icons";
import { useSettings } from "../../settings/SettingsProvider";
import { BusyLabel } from "../PanelFrame";
import { applyBulkEdit, bulkFields } from "./bulkEdit";

export interface BulkEditPanelProps {
  /** The selected nodes, in the order they are edited. */
  nodeIds: readonly string[];
  store: Parameters<typeof applyBulkEdit>[0];
  readOnly: boolean;
  /** Chains the selected nodes; absent where auto-wiring is not available. */
  onAutoWire?: () => void;
}

export function BulkEditPanel({ nodeIds, store, readOnly, onAutoWire }: BulkEditPanelProps) {
  const fields = bulkFields(useSettings().activeParamDefs);
  const [fieldId, setFieldId] = useState("");
  const [slug, setSlug] = useState("");
  const [busy, setBusy] = useState(false);
  const field = fields.find((d) => d.id === fieldId) ?? null;
  const count = nodeIds.length;

  const apply = async () => {
    if (!field) return;
    setBusy(true);
    await applyBulkEdit(store, nodeIds, field, slug === "" ? null : slug);
    setBusy(false);
  };

  return (
    <div className={readOnly ? "detail-panel bulk-edit-panel detail-panel--readonly" : "detail-panel bulk-edit-panel"}>
      <div className="detail-panel__header">
        <ListIcon size={12} />
        <span className="detail-panel__title">{`${count} nodes selected`}</span>
      </div>
      <div className="detail-panel__body">
        {fields.length === 0 ? (
          <p className="form-hint">No dropdown fields defined in this preset.</p>
        ) : (
          <>
            <div className="form-group">
              <label htmlFor="bulk-field">Field</label>
              <select
                id="bulk-field"
                value={field ? fieldId : ""}
                disabled={readOnly}
                onChange={(e) => {
                  setFieldId(e.target.value);
                  setSlug("");
                }}
              >
                <option value="">— Choose field —</option>
                {fields.map((d) => (
                  <option key={d.id} value={d.id}>
                    {d.displayName}
                  </option>
                ))}
              </select>
            </div>
            {field && (
              <div className="form-group">
                <label htmlFor="bulk-value">Set value</label>
                <select id="bulk-value" value={slug} disabled={readOnly} onChange={(e) => setSlug(e.target.value)}>
                  <option value="">— Clear —</option>
                  {field.options.map((o) => (
                    <option key={o.id} value={o.valueSlug}>
                      {o.label}
                    </option>
                  ))}
                </select>
              </div>
            )}
            <p className="form-hint">
              {`Applies the chosen value to all ${count} selected nodes. Other field values are unchanged.`}
            </p>
          </>
        )}
      </div>
      <div className="detail-panel__footer">
        {onAutoWire && (
          <button
            type="button"
            className="btn btn--ghost"
            title="Connect selected nodes in order (W)"
            onClick={onAutoWire}
          >
            Auto-Wire
          </button>
        )}
        <button
          type="button"
          className="btn btn--primary"
          disabled={busy || !field || readOnly}
          onClick={() => void apply()}
        >
          <BusyLabel busy={busy} busyText="Applying…">{`Apply to ${count} nodes`}</BusyLabel>
        </button>
      </div>
    </div>
  );
}
