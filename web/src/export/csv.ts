// The CSV export: a nodes file with one column per parameter definition of the
// active preset, and an edges file beside it.

import type { NodeParamDef, TesEdge, TesNode } from "../api/types";

/**
 * Text that a spreadsheet would take as a formula (it starts with =, +, -, @, a tab or a
 * carriage return) gets a leading apostrophe, so a title typed by anyone who edits the map
 * stays text in the user's spreadsheet. A plain number is no formula and stays as it is.
 */
export function formulaGuard(text: string): string {
  if (!/^[=+\-@\t\r]/.test(text) || /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text)) return text;
  return "'" + text;
}

/** A field in double quotes, every double quote inside doubled. */
function quoted(text: string): string {
  return '"' + formulaGuard(text).replace(/"/g, '""') + '"';
}

/** A field written bare unless it holds a comma, a double quote or a line break. */
function field(text: string): string {
  const guarded = formulaGuard(text);
  return /[",\r\n]/.test(guarded) ? quoted(text) : guarded;
}

function num(value: number | null | undefined): string {
  return value === null || value === undefined ? "" : String(value);
}

const NODE_FIELDS = ["id", "title", "description", "eventDate", "x", "y", "confidence", "impactMagnitude"];

/** The value a node shows for a definition: a select option's label, else the stored text. */
function paramField(node: TesNode, def: NodeParamDef): string {
  const value = node.paramValues.find((v) => v.paramDefId === def.id)?.value;
  if (value === null || value === undefined || value === "") return "";
  if (def.paramType === "select" || def.paramType === "select_color")
    return def.options.find((o) => o.valueSlug === value)?.label ?? value;
  return value;
}

export function nodesCsv(nodes: readonly TesNode[], defs: readonly NodeParamDef[]): string {
  const header = [...NODE_FIELDS, ...defs.map((d) => d.displayName)].map(field).join(",");
  const rows = nodes.map((n) =>
    [
      field(n.id),
      quoted(n.title ?? ""),
      quoted(n.description ?? ""),
      field(n.eventDate ?? ""),
      num(n.x),
      num(n.y),
      num(n.confidence),
      num(n.impactMagnitude),
      ...defs.map((d) => field(paramField(n, d))),
    ].join(","),
  );
  return [header, ...rows].join("\n");
}

export function edgesCsv(edges: readonly TesEdge[]): string {
  const rows = edges.map((e) => [e.id, e.sourceId, e.targetId].map(field).join(","));
  return ["id,sourceId,targetId", ...rows].join("\n");
}

/** The two files of a chosen path: the nodes file with ".csv", the edges file beside it. */
export function csvPaths(answer: string): { nodesPath: string; edgesPath: string } {
  const nodesPath = answer.endsWith(".csv") ? answer : answer + ".csv";
  const edgesPath = /-nodes\.csv$/i.test(nodesPath)
    ? nodesPath.slice(0, -"-nodes.csv".length) + "-edges.csv"
    : nodesPath.slice(0, -".csv".length) + "-edges.csv";
  return { nodesPath, edgesPath };
}
