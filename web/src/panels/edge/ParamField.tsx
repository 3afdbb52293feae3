// One edge parameter in the connection panel: its name and remove button, and
// the control its type calls for. An emptied number, text or choice is null.

import type { EdgeParamDef } from "../../api/types";
import { RemoveFieldButton } from "../fieldParts";
import { SelectControl } from "../SelectControl";

export interface ParamFieldProps {
  def: EdgeParamDef;
  value: string | null;
  disabled: boolean;
  onChange: (value: string | null) => void;
  onRemove: () => void;
}

export function ParamField({ def, value, disabled, onChange, onRemove }: ParamFieldProps) {
  const id = "edge-param-" + def.id;
  const text = value ?? "";
  const set = (next: string) => onChange(next === "" ? null : next);
  let control;
  switch (def.paramType) {
    case "boolean":
      control = (
        <label className="checkbox-label">
          <input
            id={id}
            type="checkbox"
            checked={value === "true"}
            disabled={disabled}
            onChange={(e) => onChange(e.target.checked ? "true" : "false")}
          />
          {value === "true" ? "Yes" : "No"}
        </label>
      );
      break;
    case "select":
    case "select_color":
      control = (
        <SelectControl
          id={id}
          options={def.options}
          value={text}
          disabled={disabled}
          withDot={def.paramType === "select_color"}
          onValue={set}
        />
      );
      break;
    case "text":
      control = <textarea id={id} rows={3} value={text} disabled={disabled} onChange={(e) => set(e.target.value)} />;
      break;
    default:
      control = (
        <input
          id={id}
          type={def.paramType === "number" ? "number" : "text"}
          value={text}
          disabled={disabled}
          onChange={(e) => set(e.target.value)}
        />
      );
  }
  return (
    <div className="form-group form-group--param">
      <div className="form-group__header">
        <label htmlFor={id}>{def.displayName}</label>
        <RemoveFieldButton readOnly={disabled} onRemove={onRemove} />
      </div>
      {control}
    </div>
  );
}
