// One parameter field of a side panel: its name, the node panel's on-card box, the
// remove button, and the control its type calls for. The node panel and the
// connection panel differ only in the look below.

import type { EdgeParamDef, NodeParamDef } from "../api/types";
import { OnCardToggle, RemoveFieldButton } from "./fieldParts";
import { SelectControl } from "./SelectControl";

export interface ParamLook {
  idPrefix: string;
  groupClass: string;
  /** Choices show their option's colour dot. */
  dot: (paramType: string) => boolean;
  /** The text beside a yes-or-no box. */
  booleanText: (on: boolean) => string;
  /** A text parameter gets a text area. */
  textArea: boolean;
  /** An empty input shows the definition's default value. */
  defaultAsPlaceholder: boolean;
}

export const NODE_PARAM: ParamLook = {
  idPrefix: "param-",
  groupClass: "form-group",
  dot: () => true,
  booleanText: () => "Enabled",
  textArea: false,
  defaultAsPlaceholder: true,
};

export const EDGE_PARAM: ParamLook = {
  idPrefix: "edge-param-",
  groupClass: "form-group form-group--param",
  dot: (paramType) => paramType === "select_color",
  booleanText: (on) => (on ? "Yes" : "No"),
  textArea: true,
  defaultAsPlaceholder: false,
};

export interface ParamFieldProps {
  look: ParamLook;
  def: NodeParamDef | EdgeParamDef;
  value: string;
  readOnly: boolean;
  onValue: (value: string) => void;
  onRemove: () => void;
  /** The on-card box of a node's field. */
  onCard?: { on: boolean; onToggle: () => void };
}

export function ParamField({ look, def, value, readOnly, onValue, onRemove, onCard }: ParamFieldProps) {
  const id = look.idPrefix + def.id;
  return (
    <div className={look.groupClass}>
      <div className="form-group__header">
        <label htmlFor={id}>{def.displayName}</label>
        {onCard && (
          <OnCardToggle
            on={onCard.on}
            title="Show this field on the node card"
            readOnly={readOnly}
            onToggle={onCard.onToggle}
          />
        )}
        <RemoveFieldButton readOnly={readOnly} onRemove={onRemove} />
      </div>
      <ParamControl id={id} look={look} def={def} value={value} readOnly={readOnly} onValue={onValue} />
    </div>
  );
}

function ParamControl({
  id,
  look,
  def,
  value,
  readOnly,
  onValue,
}: {
  id: string;
  look: ParamLook;
  def: NodeParamDef | EdgeParamDef;
  value: string;
  readOnly: boolean;
  onValue: (value: string) => void;
}) {
  switch (def.paramType) {
    case "select":
    case "select_color":
      return (
        <SelectControl
          id={id}
          options={def.options}
          value={value}
          disabled={readOnly}
          withDot={look.dot(def.paramType)}
          onValue={onValue}
        />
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
          {look.booleanText(value === "true")}
        </label>
      );
    default:
      if (def.paramType === "text" && look.textArea)
        return (
          <textarea id={id} rows={3} value={value} disabled={readOnly} onChange={(e) => onValue(e.target.value)} />
        );
      // Numbers get a number input; every other type a line of text.
      return (
        <input
          id={id}
          type={def.paramType === "number" ? "number" : "text"}
          value={value}
          placeholder={look.defaultAsPlaceholder ? (def.defaultValue ?? undefined) : undefined}
          disabled={readOnly}
          onChange={(e) => onValue(e.target.value)}
        />
      );
  }
}
