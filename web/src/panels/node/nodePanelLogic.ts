// The node panel's working state as plain values: which fields are shown, the
// parameter entries and what a save sends, tags, links and connected nodes.

import type {
  AddLinkInput,
  CreateNodeInput,
  NodeParamDef,
  NodeParamValueInput,
  TesEdge,
  TesNode,
  UpdateNodeInput,
} from "../../api/types";
import { newNodeInput, nodeInput } from "../../store/nodeInput";

/** A parameter as the panel edits it. */
export interface ParamEntry {
  value: string;
  isEnabled: boolean;
  showOnCard: boolean;
}

export type ParamEntries = ReadonlyMap<string, ParamEntry>;

export type OptionalField = "eventDate" | "description" | "color" | "links";

/** The fields beside the parameters that can be added and removed, in menu order. */
export const OPTIONAL_FIELDS: readonly { key: OptionalField; label: string; editOnly: boolean }[] = [
  { key: "eventDate", label: "Event Date", editOnly: false },
  { key: "description", label: "Description", editOnly: false },
  { key: "color", label: "Accent Color", editOnly: true },
  { key: "links", label: "Links", editOnly: true },
];

export const paramKey = (defId: string) => "param:" + defId;

export function entriesFromNode(node: TesNode | null): Map<string, ParamEntry> {
  const entries = new Map<string, ParamEntry>();
  for (const v of node?.paramValues ?? [])
    entries.set(v.paramDefId, { value: v.value ?? "", isEnabled: v.isEnabled, showOnCard: v.showOnCard });
  return entries;
}

/** What a field without an entry shows: the definition's default. */
export function defaultEntry(def: NodeParamDef): ParamEntry {
  return { value: def.defaultValue ?? "", isEnabled: true, showOnCard: def.showOnCardDefault };
}

export function shownEntry(def: NodeParamDef, entries: ParamEntries): ParamEntry {
  return entries.get(def.id) ?? defaultEntry(def);
}

/**
 * The fields shown when the panel opens: every parameter for a new node; for a
 * node, the fields it has a value in (a note's description is its card text).
 */
export function initialShownFields(node: TesNode | null, defs: readonly NodeParamDef[]): Set<string> {
  if (!node) return new Set(defs.map((d) => paramKey(d.id)));
  const shown = new Set<string>();
  if (node.eventDate) shown.add("eventDate");
  if (node.description && node.kind !== "note") shown.add("description");
  if (node.color) shown.add("color");
  if (node.links.length > 0) shown.add("links");
  for (const m of node.media) shown.add("media:" + m.id);
  const withValue = new Set(
    node.paramValues.filter((v) => v.value !== null && v.value !== "").map((v) => v.paramDefId),
  );
  for (const d of defs) if (withValue.has(d.id)) shown.add(paramKey(d.id));
  return shown;
}

/**
 * A value for every definition, in preset order: a shown field without an entry
 * sends what it shows, a field neither shown nor entered sends null.
 */
export function buildParamValues(
  defs: readonly NodeParamDef[],
  entries: ParamEntries,
  shown: ReadonlySet<string>,
): NodeParamValueInput[] {
  return defs.map((def) => {
    const source = entries.get(def.id) ?? (shown.has(paramKey(def.id)) ? defaultEntry(def) : null);
    return {
      paramDefId: def.id,
      value: source && source.value !== "" ? source.value : null,
      isEnabled: source ? source.isEnabled : true,
      showOnCard: source ? source.showOnCard : def.showOnCardDefault,
    };
  });
}

export interface AddFieldChoice {
  key: string;
  label: string;
}

/** The menu of fields that can be added: optional ones first, then parameters, each not shown yet. */
export function addFieldChoices(
  shown: ReadonlySet<string>,
  editing: boolean,
  kind: string,
  defs: readonly NodeParamDef[],
): AddFieldChoice[] {
  const optional = OPTIONAL_FIELDS.filter(
    (f) => !shown.has(f.key) && (editing || !f.editOnly) && !(f.key === "description" && kind === "note"),
  ).map((f) => ({ key: f.key, label: f.label }));
  const params = defs
    .filter((d) => !shown.has(paramKey(d.id)))
    .map((d) => ({ key: paramKey(d.id), label: d.displayName }));
  return [...optional, ...params];
}

/** The list after typing a tag: trimmed, without trailing commas, skipped when empty or listed. */
export function addTag(tags: readonly string[], text: string): string[] {
  const tag = text.trim().replace(/,+$/, "").trim();
  if (tag === "" || tags.includes(tag)) return [...tags];
  return [...tags, tag];
}

/** The address a link opens: "https://" in front unless it names http or https already. */
export function linkHref(url: string): string {
  return /^https?:\/\//i.test(url) ? url : "https://" + url;
}

/** The link to add from the input row, or null while the URL is blank. */
export function linkInput(nodeId: string, url: string, label: string): AddLinkInput | null {
  const trimmed = url.trim();
  if (trimmed === "") return null;
  return { nodeId, url: trimmed, label: label.trim() || null };
}

/** The nodes at the other end of the node's edges, each once, in edge order. */
export function connectedNodes(nodeId: string, edges: readonly TesEdge[], allNodes: readonly TesNode[]): TesNode[] {
  // The far ends in edge order, each once; then their records in one pass over the nodes.
  const order = new Map<string, number>();
  for (const e of edges) {
    if (e.sourceId !== nodeId && e.targetId !== nodeId) continue;
    const other = e.sourceId === nodeId ? e.targetId : e.sourceId;
    if (!order.has(other)) order.set(other, order.size);
  }
  if (order.size === 0) return [];
  const found: (TesNode | undefined)[] = new Array(order.size);
  for (const n of allNodes) {
    const at = order.get(n.id);
    if (at !== undefined && found[at] === undefined) found[at] = n;
  }
  return found.filter((n): n is TesNode => n !== undefined);
}

/** The texts of the form as the panel holds them. */
export interface PanelTexts {
  title: string;
  description: string;
  eventDate: string;
  color: string;
  tags: readonly string[];
}

const shownText = (shown: ReadonlySet<string>, key: OptionalField, text: string) =>
  shown.has(key) && text !== "" ? text : null;

/** The record a save of a new node sends: a standard node at the given position. */
export function createInput(
  texts: PanelTexts,
  shown: ReadonlySet<string>,
  paramValues: NodeParamValueInput[],
  position: { x: number; y: number },
): CreateNodeInput {
  return newNodeInput({
    title: texts.title.trim(),
    description: shownText(shown, "description", texts.description),
    eventDate: shownText(shown, "eventDate", texts.eventDate),
    x: position.x,
    y: position.y,
    paramValues,
    tags: [...texts.tags],
  });
}

/**
 * The record a save of a node sends. Position, confidence, impact and a note's
 * text come from the store's current record, so a drag meanwhile is kept.
 */
export function updateInput(
  current: TesNode,
  texts: PanelTexts,
  shown: ReadonlySet<string>,
  paramValues: NodeParamValueInput[],
): UpdateNodeInput {
  const stored = nodeInput(current);
  return {
    ...stored,
    title: texts.title.trim(),
    description: current.kind === "note" ? stored.description : shownText(shown, "description", texts.description),
    eventDate: shownText(shown, "eventDate", texts.eventDate),
    color: shownText(shown, "color", texts.color),
    paramValues,
    tags: [...texts.tags],
  };
}

export function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}
