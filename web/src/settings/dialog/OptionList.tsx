// One definition's option list: node and edge lists alike, each with its own commands.

import { useState } from "react";
import type { NodeParamDef, NodeParamOption } from "../../api/types";
import type { CreateParamOptionInput, UpdateParamOptionInput } from "../../api/types";
import { PencilIcon, PlusIcon } from "../../icons/icons";
import { PALETTE } from "./fieldTypes";
import { CancelButton, ColorPicker, ConfirmButton, DeleteControl, inlineKeys } from "./rowControls";

export interface OptionCommands {
  create: (input: CreateParamOptionInput) => Promise<unknown>;
  update: (input: UpdateParamOptionInput) => Promise<unknown>;
  remove: (id: string) => Promise<unknown>;
}

interface Editing {
  id: string;
  label: string;
  color: string;
}

export function OptionList(props: {
  def: Pick<NodeParamDef, "id" | "paramType" | "options">;
  /** The active preset is built in: its options are shown only. */
  readOnly: boolean;
  busy: boolean;
  run: (command: () => Promise<unknown>) => Promise<void>;
  commands: OptionCommands;
}) {
  const { def, readOnly, busy, run, commands } = props;
  const colored = def.paramType === "select_color";
  const [editing, setEditing] = useState<Editing | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [label, setLabel] = useState("");
  const [color, setColor] = useState(PALETTE[0]);

  const save = () => {
    if (!editing) return;
    const text = editing.label.trim();
    if (!text) return;
    const input = { id: editing.id, label: text, color: colored ? editing.color : null };
    void run(() => commands.update(input)).then(() => setEditing(null));
  };
  const add = () => {
    const text = label.trim();
    if (!text) return;
    const input = { paramDefId: def.id, label: text, color: colored ? color : null };
    void run(() => commands.create(input)).then(() => {
      setLabel("");
      setColor(PALETTE[0]);
    });
  };

  const row = (o: NodeParamOption) => {
    if (editing?.id === o.id)
      return (
        <div key={o.id} className="settings-sub-row">
          <div className="settings-row__inline-edit settings-row__inline-edit--full">
            <input
              autoFocus
              value={editing.label}
              onChange={(e) => setEditing({ ...editing, label: e.target.value })}
              onKeyDown={inlineKeys(save, () => setEditing(null))}
            />
            {colored && <ColorPicker value={editing.color} onChange={(c) => setEditing({ ...editing, color: c })} />}
            <ConfirmButton disabled={busy || !editing.label.trim()} onClick={save} />
            <CancelButton onClick={() => setEditing(null)} />
          </div>
        </div>
      );
    return (
      <div key={o.id} className="settings-sub-row">
        {colored && o.color && <span className="settings-row__color-dot" style={{ background: o.color }} />}
        <span className="settings-sub-row__label">{o.label}</span>
        <span className="settings-row__hint">{o.valueSlug}</span>
        {!readOnly && (
          <div className="settings-row__actions">
            <button
              type="button"
              className="icon-btn"
              aria-label="Edit option"
              disabled={busy}
              onClick={() => setEditing({ id: o.id, label: o.label, color: o.color ?? PALETTE[0] })}
            >
              <PencilIcon />
            </button>
            <DeleteControl
              asking={asking === o.id}
              busy={busy}
              titled={false}
              onAsk={() => setAsking(o.id)}
              onCancel={() => setAsking(null)}
              onDelete={() => void run(() => commands.remove(o.id)).then(() => setAsking(null))}
            />
          </div>
        )}
      </div>
    );
  };

  return (
    <div className="settings-sub-list">
      {def.options.length === 0 ? (
        <div className="settings-empty" style={{ margin: "8px 0 8px 12px" }}>
          No options yet
        </div>
      ) : (
        def.options.map(row)
      )}
      {!readOnly && (
        <div className={"settings-add-row settings-add-row--inline" + (colored ? " settings-add-row--with-color" : "")}>
          <input
            placeholder="New option…"
            value={label}
            onChange={(e) => setLabel(e.target.value)}
            onKeyDown={inlineKeys(add, null)}
          />
          {colored && <ColorPicker value={color} onChange={setColor} />}
          <button type="button" className="btn btn--ghost btn--xs" disabled={busy || !label.trim()} onClick={add}>
            <PlusIcon /> Add
          </button>
        </div>
      )}
    </div>
  );
}
