// Pieces shared by the Node Fields and Edge Fields tabs: the preset selector, the
// default-value input, the definition editor and the hints of a definition's row.

import type { ReactNode } from "react";
import { nativeApi } from "../../api/nativeApi";
import { CheckIcon, CloseIcon, PlusIcon } from "../../icons/icons";
import { defaultValueOf, hasDefaultInput, optionCountHint } from "./fieldTypes";
import type { TabProps } from "./tabProps";
import { Checkbox, inlineKeys, TypeSelect } from "./rowControls";

export function PresetSelector({ settings, nodeCount, busy, run }: TabProps) {
  return (
    <>
      <div className="settings-preset-selector">
        <span className="settings-preset-selector__label">Preset</span>
        <select
          className="settings-preset-selector__select"
          aria-label="Preset"
          value={settings.activePresetId}
          disabled={busy}
          onChange={(e) => {
            const id = e.target.value;
            void run(() => nativeApi.setActivePreset(id));
          }}
        >
          {settings.presets.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </div>
      {nodeCount > 0 && (
        <p className="settings-preset-locked-notice">
          Switching presets on a graph with data will not migrate existing param values. Use the Presets tab to manage
          presets.
        </p>
      )}
    </>
  );
}

/** Shown only for the types that take one; its text is kept whatever the type. */
export function DefaultInput(props: { type: string; value: string; onChange: (text: string) => void }) {
  if (!hasDefaultInput(props.type)) return null;
  return (
    <input
      placeholder="Default value (optional)"
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
    />
  );
}

export interface DefinitionDraft {
  id: string;
  displayName: string;
  paramType: string;
  defaultValue: string;
  showOnCardDefault: boolean;
}

export function DefinitionEditor(props: {
  draft: DefinitionDraft;
  onChange: (draft: DefinitionDraft) => void;
  /** Node definitions have the card checkbox; edge definitions do not. */
  cardCheckbox: boolean;
  busy: boolean;
  onSave: () => void;
  onCancel: () => void;
}) {
  const { draft, onChange } = props;
  return (
    <div className="settings-param-edit">
      <input
        autoFocus
        placeholder="Display name"
        value={draft.displayName}
        onChange={(e) => onChange({ ...draft, displayName: e.target.value })}
        onKeyDown={inlineKeys(null, props.onCancel)}
      />
      <TypeSelect value={draft.paramType} onChange={(paramType) => onChange({ ...draft, paramType })} />
      <DefaultInput
        type={draft.paramType}
        value={draft.defaultValue}
        onChange={(defaultValue) => onChange({ ...draft, defaultValue })}
      />
      {props.cardCheckbox && (
        <Checkbox
          label="Show on card by default"
          checked={draft.showOnCardDefault}
          onChange={(showOnCardDefault) => onChange({ ...draft, showOnCardDefault })}
        />
      )}
      <div className="settings-param-edit__actions">
        <button
          type="button"
          className="btn btn--ghost btn--sm"
          disabled={props.busy || !draft.displayName.trim()}
          onClick={props.onSave}
        >
          <CheckIcon /> Save
        </button>
        <button type="button" className="btn btn--ghost btn--sm" onClick={props.onCancel}>
          <CloseIcon /> Cancel
        </button>
      </div>
    </div>
  );
}

/** The default-value and option-count hints of a definition's row. */
export function DefinitionHints(props: {
  def: { paramType: string; defaultValue: string | null; options: unknown[] };
}) {
  const count = optionCountHint(props.def.paramType, props.def.options.length);
  return (
    <>
      {props.def.defaultValue !== null && <span className="settings-row__hint">default: {props.def.defaultValue}</span>}
      {count && <span className="settings-row__hint">{count}</span>}
    </>
  );
}

export interface AddRowFields {
  name: string;
  type: string;
  defaultText: string;
}

/** What every new definition sends from the add row; none while the name is blank. */
export function newDefinition(presetId: string, row: AddRowFields) {
  const displayName = row.name.trim();
  if (!displayName) return null;
  return { presetId, displayName, paramType: row.type, defaultValue: defaultValueOf(row.defaultText) };
}

/** The add row of a fields tab; the type's flags come as children. */
export function FieldAddRow(props: {
  row: AddRowFields;
  onChange: (fields: Partial<AddRowFields>) => void;
  busy: boolean;
  onAdd: () => void;
  children: ReactNode;
}) {
  const { row, onChange } = props;
  return (
    <div className="settings-param-add">
      <input
        placeholder="Field name…"
        value={row.name}
        onChange={(e) => onChange({ name: e.target.value })}
        onKeyDown={inlineKeys(props.onAdd, null)}
      />
      <TypeSelect value={row.type} onChange={(type) => onChange({ type })} />
      <DefaultInput type={row.type} value={row.defaultText} onChange={(defaultText) => onChange({ defaultText })} />
      {props.children}
      <button
        type="button"
        className="btn btn--ghost btn--sm"
        disabled={props.busy || !row.name.trim()}
        onClick={props.onAdd}
      >
        <PlusIcon /> Add Field
      </button>
    </div>
  );
}
