// The four interface switches, kept as app settings (texts) on the native side.

export type EdgeRoutingMode = "bezier" | "waypoints" | "orthogonal";

export const SWITCH_KEYS = {
  edgeRoutingMode: "edge_routing_mode",
  snapToGrid: "snap_to_grid",
  apiEnabled: "api_enabled",
  expandNodesByDefault: "expand_nodes_default",
} as const;

export interface Switches {
  edgeRoutingMode: EdgeRoutingMode;
  snapToGrid: boolean;
  expandNodesByDefault: boolean;
  apiEnabled: boolean;
}

export const DEFAULT_SWITCHES: Switches = {
  edgeRoutingMode: "waypoints",
  snapToGrid: false,
  expandNodesByDefault: true,
  apiEnabled: false,
};

const ROUTING_MODES: readonly string[] = ["bezier", "waypoints", "orthogonal"];

/** A stored mode is taken only when it is one of the three; anything else keeps the current one. */
export function parseRoutingMode(stored: string | null | undefined, current: EdgeRoutingMode): EdgeRoutingMode {
  return stored != null && ROUTING_MODES.includes(stored) ? (stored as EdgeRoutingMode) : current;
}

/** Snapping and the API switch are on exactly for the text "true". */
export function parseOnSwitch(stored: string | null | undefined): boolean {
  return stored === "true";
}

/** Expanded cards are off exactly for the text "false"; nothing stored reads as on. */
export function parseExpandSwitch(stored: string | null | undefined): boolean {
  return stored !== "false";
}

export function boolText(value: boolean): string {
  return value ? "true" : "false";
}
