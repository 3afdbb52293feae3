// The " Add field" button and its list of the edge definitions not shown yet,
// each with its raw type; a press outside the picker closes it.

import { useRef, useState } from "react";
import type { EdgeParamDef } from "../../api/types";
import { ChevronDownIcon, PlusIcon } from "../../icons/icons";
import { useOutsidePress } from "../useOutsidePress";

export interface FieldPickerProps {
  hidden: readonly EdgeParamDef[];
  disabled: boolean;
  onChoose: (def: EdgeParamDef) => void;
}

export function FieldPicker({ hidden, disabled, onChoose }: FieldPickerProps) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  useOutsidePress(wrap, open, () => setOpen(false));
  const off = disabled || hidden.length === 0;
  return (
    <div className="panel-add-field" ref={wrap}>
      <button
        type="button"
        className="btn btn--ghost btn--sm panel-add-field__btn"
        disabled={off}
        onClick={() => setOpen((v) => !v)}
      >
        <PlusIcon size={10} />
        {" Add field"}
        {hidden.length > 0 && <ChevronDownIcon size={10} />}
      </button>
      {open && !off && (
        <div className="panel-field-picker">
          {hidden.map((d) => (
            <button
              key={d.id}
              type="button"
              className="panel-field-picker__item"
              onClick={() => {
                setOpen(false);
                onChoose(d);
              }}
            >
              <span>{d.displayName}</span>
              <span className="param-type-badge">{d.paramType}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
