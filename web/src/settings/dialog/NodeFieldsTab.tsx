// The Node Fields tab: the active preset's node definitions and their options.

import { useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import type { NodeParamDef } from "../../api/types";
import { DropletsIcon } from "../../icons/icons";
import { DefinitionList } from "./DefinitionList";
import { FieldAddRow, newDefinition, PresetSelector } from "./definitionParts";
import { defaultValueOf, nodeColorFlagForType } from "./fieldTypes";
import type { TabProps } from "./tabProps";
import { Checkbox } from "./rowControls";

const OPTION_COMMANDS = {
  create: nativeApi.createParamOption,
  update: nativeApi.updateParamOption,
  remove: nativeApi.deleteParamOption,
};

const EMPTY_ROW = { name: "", type: "text", defaultText: "", drivesColor: false, showOnCard: false };

function badges(def: NodeParamDef) {
  return (
    <>
      {def.drivesColor && (
        <span className="param-type-badge param-type-badge--color" title="Drives node color">
          <DropletsIcon size={10} /> color
        </span>
      )}
      {def.showOnCardDefault && (
        <span className="param-type-badge param-type-badge--card" title="Shown on card by default">
          on card
        </span>
      )}
    </>
  );
}

export function NodeFieldsTab(tab: TabProps) {
  const { settings, busy, run } = tab;
  const [row, setRow] = useState(EMPTY_ROW);

  const add = () => {
    const base = newDefinition(settings.activePresetId, row);
    if (!base) return;
    const input = {
      ...base,
      drivesColor: row.drivesColor,
      showOnCardDefault: row.showOnCard,
    };
    void run(() => nativeApi.createNodeParamDef(input)).then(() => setRow(EMPTY_ROW));
  };

  const driveButton = (def: NodeParamDef) =>
    def.paramType === "select_color" && (
      <button
        type="button"
        className={"icon-btn" + (def.drivesColor ? " icon-btn--accent" : "")}
        title={def.drivesColor ? "Currently drives node color" : "Set as node color driver"}
        aria-label={def.drivesColor ? "Currently drives node color" : "Set as node color driver"}
        disabled={busy || def.drivesColor}
        onClick={() => void run(() => nativeApi.setDrivesColor(def.id))}
      >
        <DropletsIcon />
      </button>
    );

  return (
    <>
      <PresetSelector {...tab} />
      <p className="settings-hint">
        Fields are optional properties available on every node. <strong>select_color</strong> fields have named options
        with colours. Mark one as <span style={{ color: "var(--accent)" }}>Node Color</span> to drive the card stripe
        and sidebar filters.
      </p>
      <DefinitionList
        tab={tab}
        defs={settings.paramDefs}
        emptyText="No fields yet"
        badges={badges}
        driveButton={driveButton}
        cardCheckbox
        update={(d) =>
          nativeApi.updateNodeParamDef({
            id: d.id,
            displayName: d.displayName,
            paramType: d.paramType,
            defaultValue: defaultValueOf(d.defaultValue),
            showOnCardDefault: d.showOnCardDefault,
          })
        }
        remove={nativeApi.deleteNodeParamDef}
        optionCommands={OPTION_COMMANDS}
      />
      <FieldAddRow
        row={row}
        busy={busy}
        onAdd={add}
        onChange={(fields) =>
          setRow((r) => ({ ...r, ...fields, drivesColor: nodeColorFlagForType(fields.type ?? r.type, r.drivesColor) }))
        }
      >
        <div className="settings-drive-flags">
          {row.type === "select_color" && (
            <Checkbox
              label="Drives node color"
              checked={row.drivesColor}
              onChange={(drivesColor) => setRow({ ...row, drivesColor })}
            />
          )}
          <Checkbox
            label="Show on card by default"
            checked={row.showOnCard}
            onChange={(showOnCard) => setRow({ ...row, showOnCard })}
          />
        </div>
      </FieldAddRow>
    </>
  );
}
