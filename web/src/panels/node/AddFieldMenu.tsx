// The "Add field" button and its menu of fields not shown yet; a press outside
// the control closes it.

import { useRef, useState } from "react";
import { useOutsidePress } from "../useOutsidePress";
import type { AddFieldChoice } from "./nodePanelLogic";

export interface AddFieldMenuProps {
  choices: readonly AddFieldChoice[];
  /** Entries after a separator (the media rows of a node being edited). */
  extra?: readonly AddFieldChoice[];
  readOnly: boolean;
  onChoose: (key: string) => void;
}

export function AddFieldMenu({ choices, extra = [], readOnly, onChoose }: AddFieldMenuProps) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  useOutsidePress(wrap, open, () => setOpen(false));
  const choose = (key: string) => {
    setOpen(false);
    onChoose(key);
  };
  const item = (c: AddFieldChoice) => (
    <button key={c.key} type="button" className="add-field-item" onClick={() => choose(c.key)}>
      {c.label}
    </button>
  );
  return (
    <div className="add-field-wrap" ref={wrap}>
      <button type="button" className="add-field-btn" disabled={readOnly} onClick={() => setOpen((v) => !v)}>
        Add field
      </button>
      {open && (
        <div className="add-field-dropdown">
          {choices.map(item)}
          {choices.length > 0 && extra.length > 0 && <div className="add-field-sep" />}
          {extra.map(item)}
        </div>
      )}
    </div>
  );
}
