// The display name input of the session dialogs: at most 40 characters, with a
// button that puts in a new suggestion.

import type { RefObject } from "react";
import { RefreshIcon } from "../icons/icons";
import { IconButton } from "../icons/IconButton";
import { DISPLAY_NAME_MAX, suggestDisplayName } from "./displayName";

export interface DisplayNameFieldProps {
  id: string;
  value: string;
  onChange: (name: string) => void;
  inputRef?: RefObject<HTMLInputElement | null>;
}

export function DisplayNameField({ id, value, onChange, inputRef }: DisplayNameFieldProps) {
  return (
    <div className="field-row">
      <input
        id={id}
        ref={inputRef}
        value={value}
        maxLength={DISPLAY_NAME_MAX}
        spellCheck={false}
        placeholder="e.g. Ada"
        onChange={(e) => onChange(e.target.value)}
      />
      <IconButton label="Suggest another name" onClick={() => onChange(suggestDisplayName())}>
        <RefreshIcon />
      </IconButton>
    </div>
  );
}
