// A drop-down of a parameter's options with "— None —" for the empty value,
// optionally behind a dot in the chosen option's colour.

import type { NodeParamOption } from "../api/types";

export interface SelectControlProps {
  id: string;
  options: readonly NodeParamOption[];
  value: string;
  disabled: boolean;
  withDot: boolean;
  onValue: (value: string) => void;
}

export function SelectControl({ id, options, value, disabled, withDot, onValue }: SelectControlProps) {
  const chosen = withDot ? options.find((o) => o.valueSlug === value) : undefined;
  return (
    <div className="select-color-wrap">
      {chosen?.color && <span className="select-color-dot" style={{ background: chosen.color }} />}
      <select id={id} value={value} disabled={disabled} onChange={(e) => onValue(e.target.value)}>
        <option value="">— None —</option>
        {options.map((o) => (
          <option key={o.id} value={o.valueSlug}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}
