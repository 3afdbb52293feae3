// A clear swatch and the eight swatch colours; choosing the chosen colour again
// clears it. The clear swatch shows as chosen while there is no colour.

import { SWATCH_COLORS } from "./panelLogic";

export interface SwatchPickerProps {
  /** The chosen colour, or the empty text for none. */
  color: string;
  clearTitle: string;
  disabled: boolean;
  onChange: (color: string) => void;
}

export function SwatchPicker({ color, clearTitle, disabled, onChange }: SwatchPickerProps) {
  const swatch = (chosen: boolean, extra = "") => "color-swatch" + extra + (chosen ? " color-swatch--active" : "");
  return (
    <div className="color-picker">
      <button
        type="button"
        className={swatch(color === "", " color-swatch--clear")}
        title={clearTitle}
        aria-label={clearTitle}
        disabled={disabled}
        onClick={() => onChange("")}
      >
        ×
      </button>
      {SWATCH_COLORS.map((c) => (
        <button
          key={c}
          type="button"
          className={swatch(c === color)}
          style={{ background: c }}
          title={c}
          aria-label={c}
          disabled={disabled}
          onClick={() => onChange(c === color ? "" : c)}
        />
      ))}
    </div>
  );
}
