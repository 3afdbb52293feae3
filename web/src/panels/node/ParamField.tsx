// One parameter of the active preset in the node panel: its header with the
// on-card box and the remove button, and the control its type calls for.

import type { NodeParamDef } from "../../api/types";
import { OnCardToggle, RemoveFieldButton } from "../fieldParts";
import { SelectControl } from "../SelectControl";
import type { ParamEntry } from "./nodePanelLogic";

export interface ParamFieldProps {
  def: NodeParamDef;
  entry: ParamEntry;
  readOnly: boolean;
  /** Any change writes the whole entry. */
  onChange: (entry: ParamEntry) => void;
  onRemove: () => void;
}

export function ParamField({ def, entry, readOnly, onChange, onRemove }: ParamFieldProps) {
  const set = (value: string) => onChange({ ...entry, value });
  const id = "param-" + def.id;
  return (
    <div className="form-group">
      <div className="form-group__header">
        <label htmlFor={id}>{def.displayName}</label>
        <OnCardToggle
          on={entry.showOnCard}
          title="Show this field on the node card"
          readOnly={readOnly}
          onToggle={() => onChange({ ...entry, showOnCard: !entry.showOnCard })}
        />
        <RemoveFieldButton readOnly={readOnly} onRemove={onRemove} />
      </div>
      <ParamControl id={id} def={def} value={entry.value} readOnly={readOnly} onValue={set} />
    </div>
  );
}

function ParamControl({
  id,
  def,
  value,
  readOnly,
  onValue,
}: {
  id: string;
  def: NodeParamDef;
  value: string;
  readOnly: boolean;
  onValue: (value: string) => void;
}) {
  const placeholder = def.defaultValue ?? undefined;
  switch (def.paramType) {
    case "select":
    case "select_color":
      return (
        <SelectControl id={id} options={def.options} value={value} disabled={readOnly} withDot onValue={onValue} />
      );
    case "boolean":
      return (
        <label className="checkbox-label">
          <input
            id={id}
            type="checkbox"
            checked={value === "true"}
            disabled={readOnly}
            onChange={(e) => onValue(e.target.checked ? "true" : "false")}
          />
          Enabled
        </label>
      );
    default:
      // Numbers get a number input; every other type a line of text.
      return (
        <input
          id={id}
          type={def.paramType === "number" ? "number" : "text"}
          value={value}
          placeholder={placeholder}
          disabled={readOnly}
          onChange={(e) => onValue(e.target.value)}
        />
      );
  }
}
