// Small controls shared by the rows of the settings dialog: the two-step delete,
// the confirm and cancel icon buttons, the type drop-down and the colour picker.

import type { KeyboardEvent } from "react";
import { CheckIcon, CloseIcon, TrashIcon } from "../../icons/icons";
import { PALETTE, PARAM_TYPES } from "./fieldTypes";

/** The trash button, or while asked its confirmation; "Delete" is not held back while busy. */
export function DeleteControl(props: {
  asking: boolean;
  busy: boolean;
  onAsk: () => void;
  onDelete: () => void;
  onCancel: () => void;
  titled?: boolean;
}) {
  if (props.asking)
    return (
      <span className="settings-row__delete-confirm">
        <button type="button" className="btn btn--xs btn--danger" onClick={props.onDelete}>
          Delete
        </button>
        <CancelButton onClick={props.onCancel} />
      </span>
    );
  return (
    <button
      type="button"
      className="icon-btn icon-btn--danger"
      title={props.titled === false ? undefined : "Delete"}
      aria-label="Delete"
      disabled={props.busy}
      onClick={props.onAsk}
    >
      <TrashIcon />
    </button>
  );
}

export function ConfirmButton(props: { disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className="icon-btn icon-btn--confirm"
      aria-label="Confirm"
      disabled={props.disabled}
      onClick={props.onClick}
    >
      <CheckIcon />
    </button>
  );
}

export function CancelButton(props: { onClick: () => void }) {
  return (
    <button type="button" className="icon-btn" aria-label="Cancel" onClick={props.onClick}>
      <CloseIcon />
    </button>
  );
}

/** Enter and Escape of an inline input; Escape stays with the input, so the dialog stays open. */
export function inlineKeys(onEnter: (() => void) | null, onEscape: (() => void) | null) {
  return (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter" && onEnter) {
      e.preventDefault();
      onEnter();
    } else if (e.key === "Escape" && onEscape) {
      e.preventDefault();
      e.stopPropagation();
      onEscape();
    }
  };
}

export function TypeSelect(props: { value: string; disabled?: boolean; onChange: (type: string) => void }) {
  return (
    <select
      aria-label="Type"
      value={props.value}
      disabled={props.disabled}
      onChange={(e) => props.onChange(e.target.value)}
    >
      {PARAM_TYPES.map((t) => (
        <option key={t.type} value={t.type}>
          {t.label}
        </option>
      ))}
    </select>
  );
}

export function ColorPicker(props: { value: string; onChange: (color: string) => void }) {
  return (
    <div className="inline-color-picker">
      {PALETTE.map((c) => (
        <button
          key={c}
          type="button"
          className={"color-swatch color-swatch--sm" + (c === props.value ? " color-swatch--active" : "")}
          style={{ background: c }}
          title={c}
          aria-label={c}
          onClick={() => props.onChange(c)}
        />
      ))}
    </div>
  );
}

export function Checkbox(props: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="checkbox-label">
      <input type="checkbox" checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      {props.label}
    </label>
  );
}
