// The connection panel's working state as plain values: an entry per edge
// parameter, which definitions are shown, the arrow of the end-point row and the
// record a save sends.

import type { EdgeParamDef, TesEdge, UpdateEdgeInput } from "../../api/types";

/** An edge parameter as the panel edits it. */
export interface EdgeEntry {
  value: string | null;
  isEnabled: boolean;
}

export type EdgeEntries = ReadonlyMap<string, EdgeEntry>;

/** The edge's value and flag for every definition it has a value for, else the default, not enabled. */
export function initialEntries(edge: TesEdge, defs: readonly EdgeParamDef[]): Map<string, EdgeEntry> {
  const stored = new Map(edge.paramValues.map((v) => [v.paramDefId, v]));
  const entries = new Map<string, EdgeEntry>();
  for (const def of defs) {
    const v = stored.get(def.id);
    entries.set(
      def.id,
      v ? { value: v.value ?? null, isEnabled: v.isEnabled } : { value: def.defaultValue ?? null, isEnabled: false },
    );
  }
  return entries;
}

/** A definition is shown when the edge's value is enabled or set, or when the definition has a default. */
export function initialShown(edge: TesEdge, defs: readonly EdgeParamDef[]): Set<string> {
  const stored = new Map(edge.paramValues.map((v) => [v.paramDefId, v]));
  const shown = new Set<string>();
  for (const def of defs) {
    const v = stored.get(def.id);
    if ((v && (v.isEnabled || v.value != null)) || def.defaultValue != null) shown.add(def.id);
  }
  return shown;
}

/** The entry of a definition added from the field picker: enabled, its value kept or defaulted. */
export function enabledEntry(def: EdgeParamDef, entries: EdgeEntries): EdgeEntry {
  const entry = entries.get(def.id);
  return { value: entry ? entry.value : (def.defaultValue ?? null), isEnabled: true };
}

/** "↔" while the first arrow-driving definition's entry holds "false", else "→". */
export function arrowGlyph(defs: readonly EdgeParamDef[], entries: EdgeEntries): string {
  const driver = defs.find((d) => d.drivesArrow);
  return driver && entries.get(driver.id)?.value === "false" ? "↔" : "→";
}

/** Every definition in preset order, enabled exactly when shown; the label is the store's. */
export function edgeSaveInput(
  id: string,
  defs: readonly EdgeParamDef[],
  entries: EdgeEntries,
  shown: ReadonlySet<string>,
  label: string | null,
  color: string,
): UpdateEdgeInput {
  return {
    id,
    paramValues: defs.map((d) => ({
      paramDefId: d.id,
      value: entries.get(d.id)?.value ?? null,
      isEnabled: shown.has(d.id),
    })),
    label,
    color: color === "" ? null : color,
  };
}
