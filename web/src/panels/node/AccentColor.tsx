// The accent colour of a node: a clear swatch and the eight swatch colours;
// choosing the chosen one again clears it.

import { RemoveFieldButton } from "../fieldParts";
import { SwatchPicker } from "../SwatchPicker";

export interface AccentColorProps {
  color: string;
  readOnly: boolean;
  onChange: (color: string) => void;
  onRemove: () => void;
}

export function AccentColor({ color, readOnly, onChange, onRemove }: AccentColorProps) {
  return (
    <div className="form-group">
      <div className="form-group__header">
        <label>Accent Color</label>
        <RemoveFieldButton readOnly={readOnly} onRemove={onRemove} />
      </div>
      <SwatchPicker color={color} clearTitle="Use field color" disabled={readOnly} onChange={onChange} />
      <div className="form-hint">{color !== "" ? "Custom color — overrides field color" : "Using field color"}</div>
    </div>
  );
}
