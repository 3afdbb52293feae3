// The list of a preset's node or edge definitions: plain rows, the edit mode, the
// delete confirmation and at most one open option list.

import { useState, type ReactNode } from "react";
import type { NodeParamOption } from "../../api/types";
import { PencilIcon } from "../../icons/icons";
import { DefinitionEditor, DefinitionHints, type DefinitionDraft } from "./definitionParts";
import { isSelectLike, typeLabel } from "./fieldTypes";
import type { TabProps } from "./tabProps";
import { OptionList, type OptionCommands } from "./OptionList";
import { DeleteControl } from "./rowControls";

export interface ListedDef {
  id: string;
  displayName: string;
  paramType: string;
  defaultValue: string | null;
  showOnCardDefault?: boolean;
  options: NodeParamOption[];
}

export function DefinitionList<D extends ListedDef>(props: {
  tab: TabProps;
  defs: D[];
  emptyText: string;
  badges: (def: D) => ReactNode;
  /** The row's drive button, before "Options". */
  driveButton: (def: D) => ReactNode;
  cardCheckbox: boolean;
  update: (draft: DefinitionDraft) => Promise<unknown>;
  remove: (id: string) => Promise<unknown>;
  optionCommands: OptionCommands;
}) {
  const { settings, busy, run } = props.tab;
  const [draft, setDraft] = useState<DefinitionDraft | null>(null);
  const [openId, setOpenId] = useState<string | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const builtinActive = settings.presets.some((p) => p.id === settings.activePresetId && p.isBuiltin);

  if (props.defs.length === 0) return <div className="settings-list settings-empty">{props.emptyText}</div>;

  const save = () => {
    if (!draft || !draft.displayName.trim()) return;
    const trimmed = { ...draft, displayName: draft.displayName.trim() };
    void run(() => props.update(trimmed)).then(() => setDraft(null));
  };

  const block = (def: D) => {
    const editing = draft?.id === def.id;
    const selectLike = isSelectLike(def.paramType);
    return (
      <div key={def.id} className="settings-param-block">
        {editing ? (
          <DefinitionEditor
            draft={draft}
            onChange={setDraft}
            cardCheckbox={props.cardCheckbox}
            busy={busy}
            onSave={save}
            onCancel={() => setDraft(null)}
          />
        ) : (
          <div className="settings-row">
            <div className="settings-row__left">
              <span className="settings-row__label">{def.displayName}</span>
              <span className="param-type-badge">{typeLabel(def.paramType)}</span>
              {props.badges(def)}
              <DefinitionHints def={def} />
            </div>
            <div className="settings-row__actions">
              {props.driveButton(def)}
              {selectLike && (
                <button
                  type="button"
                  className="btn btn--xs btn--ghost"
                  onClick={() => setOpenId(openId === def.id ? null : def.id)}
                >
                  {openId === def.id ? "Hide" : "Options"}
                </button>
              )}
              <button
                type="button"
                className="icon-btn"
                title="Edit"
                aria-label="Edit"
                onClick={() =>
                  setDraft({
                    id: def.id,
                    displayName: def.displayName,
                    paramType: def.paramType,
                    defaultValue: def.defaultValue ?? "",
                    showOnCardDefault: def.showOnCardDefault ?? false,
                  })
                }
              >
                <PencilIcon />
              </button>
              <DeleteControl
                asking={asking === def.id}
                busy={busy}
                onAsk={() => setAsking(def.id)}
                onCancel={() => setAsking(null)}
                onDelete={() => void run(() => props.remove(def.id)).then(() => setAsking(null))}
              />
            </div>
          </div>
        )}
        {!editing && selectLike && openId === def.id && (
          <OptionList
            key={def.id}
            def={def}
            readOnly={builtinActive}
            busy={busy}
            run={run}
            commands={props.optionCommands}
          />
        )}
      </div>
    );
  };

  return <div className="settings-list">{props.defs.map(block)}</div>;
}
