// The accent colour of a node: a clear swatch and the eight swatch colours;
// choosing the chosen one again clears it.

import { RemoveFieldButton } from "./fieldParts";
import { ACCENT_SWATCHES } from "./nodePanelLogic";

export interface AccentColorProps {
  color: string;
  readOnly: boolean;
  onChange: (color: string) => void;
  onRemove: () => void;
}

export function AccentColor({ color, readOnly, onChange, onRemove }: AccentColorProps) {
  const swatch = (c: string) => (c === color ? "color-swatch color-swatch--active" : "color-swatch");
  return (
    <div className="form-group">
      <div className="form-group__header">
        <label>Accent Color</label>
        <RemoveFieldButton readOnly={readOnly} onRemove={onRemove} />
      </div>
      <div className="color-picker">
        <button
          type="button"
          className={
            color === "" ? "color-swatch color-swatch--clear color-swatch--active" : "color-swatch color-swatch--clear"
          }
          title="Use field color"
          aria-label="Use field color"
          disabled={readOnly}
          onClick={() => onChange("")}
        >
          ×
        </button>
        {ACCENT_SWATCHES.map((c) => (
          <button
            key={c}
            type="button"
            className={swatch(c)}
            style={{ background: c }}
            title={c}
            aria-label={c}
            disabled={readOnly}
            onClick={() => onChange(c === color ? "" : c)}
          />
        ))}
      </div>
      <div className="form-hint">{color !== "" ? "Custom color — overrides field color" : "Using field color"}</div>
    </div>
  );
}
