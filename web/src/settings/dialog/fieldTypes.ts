// Parameter types, the option palette, the built-in preset descriptions and the drive
// flags of edge fields, as the settings dialog shows and edits them.

export const PARAM_TYPES: { type: string; label: string }[] = [
  { type: "text", label: "Text" },
  { type: "number", label: "Number" },
  { type: "boolean", label: "Toggle" },
  { type: "select", label: "Dropdown" },
  { type: "select_color", label: "Color Select" },
];

/** The label of a type in drop-downs and badges; an unknown type shows as itself. */
export function typeLabel(type: string): string {
  return PARAM_TYPES.find((t) => t.type === type)?.label ?? type;
}

/** Only these types have option lists. */
export function isSelectLike(type: string): boolean {
  return type === "select" || type === "select_color";
}

/** Only these types show the default-value input. */
export function hasDefaultInput(type: string): boolean {
  return type === "text" || type === "number";
}

/** The default-value input's text as sent: null when empty, else as typed. */
export function defaultValueOf(text: string): string | null {
  return text === "" ? null : text;
}

export const PALETTE = [
  "#d68b2a",
  "#c97a1a",
  "#e8a830",
  "#e8c86e",
  "#00b0c8",
  "#5588bb",
  "#3388cc",
  "#2d6a8a",
  "#3d9e5f",
  "#2d8050",
  "#50aa70",
  "#6dcc88",
  "#c83030",
  "#aa2020",
  "#7766aa",
  "#888888",
];

export const BUILTIN_DESCRIPTIONS: Record<string, string> = {
  "00000000-0000-0000-0000-000000000001":
    "For macro traders and analysts tracking global events, regimes, and causal chains across asset classes.",
  "00000000-0000-0000-0000-000000000002":
    "For systems thinkers and engineers modeling feedback loops, stocks, flows, and dynamic behavior.",
  "00000000-0000-0000-0000-000000000003":
    "For researchers and knowledge workers organizing concepts, claims, evidence, and their relationships.",
  "00000000-0000-0000-0000-000000000004":
    "For teams and individuals tracking tasks, features, bugs, and dependencies across a project.",
};

export type EdgeDrive = "arrow" | "style" | "color" | "width";

export interface EdgeDriveFlags {
  drivesArrow: boolean;
  drivesStyle: boolean;
  drivesColor: boolean;
  drivesWidth: boolean;
}

export const NO_EDGE_DRIVES: EdgeDriveFlags = {
  drivesArrow: false,
  drivesStyle: false,
  drivesColor: false,
  drivesWidth: false,
};

/** The one drive each type can take, with its flag and the texts of its controls. */
export const EDGE_DRIVES: {
  type: string;
  drive: EdgeDrive;
  flag: keyof EdgeDriveFlags;
  setTitle: string;
  checkLabel: string;
}[] = [
  { type: "boolean", drive: "arrow", flag: "drivesArrow", setTitle: "Set as arrow driver", checkLabel: "Drives arrow" },
  { type: "select", drive: "style", flag: "drivesStyle", setTitle: "Set as style driver", checkLabel: "Drives style" },
  {
    type: "select_color",
    drive: "color",
    flag: "drivesColor",
    setTitle: "Set as color driver",
    checkLabel: "Drives color",
  },
  { type: "number", drive: "width", flag: "drivesWidth", setTitle: "Set as width driver", checkLabel: "Drives width" },
];

export function edgeDriveFor(type: string) {
  return EDGE_DRIVES.find((d) => d.type === type) ?? null;
}

/** The edge add row's flags after a type change: only the drive of the new type survives. */
export function edgeFlagsForType(type: string, flags: EdgeDriveFlags): EdgeDriveFlags {
  const fit = edgeDriveFor(type);
  return fit ? { ...NO_EDGE_DRIVES, [fit.flag]: flags[fit.flag] } : NO_EDGE_DRIVES;
}

/** The node add row's colour flag after a type change. */
export function nodeColorFlagForType(type: string, drivesColor: boolean): boolean {
  return type === "select_color" && drivesColor;
}

/** The option-count hint of a select-like definition, or none. */
export function optionCountHint(type: string, count: number): string | null {
  return isSelectLike(type) && count > 0 ? count + " options" : null;
}

export function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}
