// The Edge Fields tab: the active preset's edge definitions, their drives and options.

import { useState, type ReactNode } from "react";
import { nativeApi } from "../../api/nativeApi";
import type { EdgeParamDef } from "../../api/types";
import { ArrowRightIcon, MinusIcon, PaletteIcon, WeightIcon } from "../../icons/icons";
import { DefinitionList } from "./DefinitionList";
import { FieldAddRow, newDefinition, PresetSelector } from "./definitionParts";
import {
  defaultValueOf,
  EDGE_DRIVES,
  edgeDriveFor,
  edgeFlagsForType,
  NO_EDGE_DRIVES,
  type EdgeDrive,
} from "./fieldTypes";
import type { TabProps } from "./tabProps";
import { Checkbox } from "./rowControls";

const OPTION_COMMANDS = {
  create: nativeApi.createEdgeParamOption,
  update: nativeApi.updateEdgeParamOption,
  remove: nativeApi.deleteEdgeParamOption,
};

const DRIVE_LOOKS: Record<EdgeDrive, { Icon: (p: { size?: number }) => ReactNode; modifier: string; title: string }> = {
  arrow: { Icon: ArrowRightIcon, modifier: "drive", title: "Drives arrowhead" },
  style: { Icon: MinusIcon, modifier: "drive", title: "Drives line style" },
  color: { Icon: PaletteIcon, modifier: "color", title: "Drives edge color" },
  width: { Icon: WeightIcon, modifier: "drive", title: "Drives line width" },
};

const EMPTY_ROW = { name: "", type: "text", defaultText: "", ...NO_EDGE_DRIVES };

function badges(def: EdgeParamDef) {
  return EDGE_DRIVES.filter((d) => def[d.flag]).map(({ drive }) => {
    const { Icon, modifier, title } = DRIVE_LOOKS[drive];
    return (
      <span key={drive} className={"param-type-badge param-type-badge--" + modifier} title={title}>
        <Icon size={10} /> {drive}
      </span>
    );
  });
}

export function EdgeFieldsTab(tab: TabProps) {
  const { settings, busy, run } = tab;
  const [row, setRow] = useState(EMPTY_ROW);
  const fit = edgeDriveFor(row.type);

  const add = () => {
    const base = newDefinition(settings.activePresetId, row);
    if (!base) return;
    const input = {
      ...base,
      drivesArrow: row.drivesArrow,
      drivesStyle: row.drivesStyle,
      drivesColor: row.drivesColor,
      drivesWidth: row.drivesWidth,
    };
    void run(() => nativeApi.createEdgeParamDef(input)).then(() => setRow(EMPTY_ROW));
  };

  const driveButton = (def: EdgeParamDef) => {
    const drive = edgeDriveFor(def.paramType);
    if (!drive || def[drive.flag]) return null;
    const { Icon } = DRIVE_LOOKS[drive.drive];
    return (
      <button
        type="button"
        className="icon-btn"
        title={drive.setTitle}
        aria-label={drive.setTitle}
        disabled={busy}
        onClick={() => void run(() => nativeApi.setEdgeDrive(def.id, drive.drive))}
      >
        <Icon />
      </button>
    );
  };

  return (
    <>
      <PresetSelector {...tab} />
      <p className="settings-hint">
        Edge fields are custom properties on connections. Use drive flags to control visual rendering:
        <strong> arrow</strong> (boolean),<strong> style</strong> (select),<strong> color</strong> (select_color),
        <strong> width</strong> (number).
      </p>
      <DefinitionList
        tab={tab}
        defs={settings.edgeParamDefs}
        emptyText="No edge fields yet"
        badges={badges}
        driveButton={driveButton}
        cardCheckbox={false}
        update={(d) =>
          nativeApi.updateEdgeParamDef({
            id: d.id,
            displayName: d.displayName,
            paramType: d.paramType,
            defaultValue: defaultValueOf(d.defaultValue),
          })
        }
        remove={nativeApi.deleteEdgeParamDef}
        optionCommands={OPTION_COMMANDS}
      />
      <FieldAddRow
        row={row}
        busy={busy}
        onAdd={add}
        onChange={(fields) => setRow((r) => ({ ...r, ...fields, ...edgeFlagsForType(fields.type ?? r.type, r) }))}
      >
        {fit && (
          <div className="settings-drive-flags">
            <Checkbox
              label={fit.checkLabel}
              checked={row[fit.flag]}
              onChange={(on) => setRow({ ...row, [fit.flag]: on })}
            />
          </div>
        )}
      </FieldAddRow>
    </>
  );
}
