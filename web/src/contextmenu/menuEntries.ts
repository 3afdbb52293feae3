// The entries of the canvas's four context menus (empty canvas, region, card,
// edge) as data, built from what was clicked and the actions that can run.

import type { TesEdge } from "../api/types";
import { labelOf } from "../intents/actionTable";

export type IconName =
  | "plus"
  | "square"
  | "lock"
  | "unlock"
  | "minimize"
  | "expand"
  | "front"
  | "back"
  | "edit"
  | "copy"
  | "trash"
  | "network"
  | "right"
  | "left";

export interface MenuAction {
  label: string;
  icon?: IconName;
  /** A short remark shown at the row's right. */
  note?: string;
  danger?: boolean;
  run: () => void;
}

export type ContextMenuEntry = MenuAction | { sep: true };

export const SEP: ContextMenuEntry = { sep: true };

export interface PaneMenuActions {
  addNodeHere: () => void;
  addRegionHere: () => void;
}

export function paneMenu(a: PaneMenuActions): ContextMenuEntry[] {
  return [
    { label: labelOf("createAt"), icon: "plus", run: a.addNodeHere },
    SEP,
    { label: labelOf("createRegionAt"), icon: "square", run: a.addRegionHere },
  ];
}

export interface RegionMenuActions {
  addNodeHere: () => void;
  lock: (locked: boolean) => void;
  minimize: (minimized: boolean) => void;
  bringToFront: () => void;
  sendToBack: () => void;
  edit: () => void;
  /** Absent in read-only mode. */
  duplicate?: () => void;
  remove: () => void;
}

export function regionMenu(flags: { locked: boolean; minimized: boolean }, a: RegionMenuActions): ContextMenuEntry[] {
  const { locked, minimized } = flags;
  return [
    { label: "Add node here…", icon: "plus", run: a.addNodeHere },
    SEP,
    {
      label: locked ? "Unlock Region" : "Lock Region",
      icon: locked ? "unlock" : "lock",
      note: !locked && minimized ? "expands first" : undefined,
      run: () => a.lock(!locked),
    },
    {
      label: minimized ? "Expand" : "Minimize",
      icon: minimized ? "expand" : "minimize",
      note: !minimized && locked ? "unlocks first" : undefined,
      run: () => a.minimize(!minimized),
    },
    SEP,
    { label: "Bring to Front", icon: "front", run: a.bringToFront },
    { label: "Send to Back", icon: "back", run: a.sendToBack },
    SEP,
    { label: "Edit Region…", icon: "edit", run: a.edit },
    ...(a.duplicate ? [{ label: labelOf("duplicateRegion"), icon: "copy" as const, run: a.duplicate }] : []),
    SEP,
    { label: labelOf("deleteRegion"), icon: "trash", danger: true, run: a.remove },
  ];
}

export interface CardMenuActions {
  selectConnected: () => void;
  trace: (direction: "downstream" | "upstream") => void;
  bringToFront: () => void;
  sendToBack: () => void;
  /** Absent in read-only mode; given the action's card ids. */
  duplicate?: (ids: string[]) => void;
  /** Absent in read-only mode; given the node ids among the action's card ids. */
  remove?: (nodeIds: string[]) => void;
}

export interface CardTargets {
  /** Cards (regions not counted) of the canvas selection. */
  selectedCardIds: readonly string[];
  /** Card and region ids of the canvas selection. */
  selectedIds: readonly string[];
  regionIds: ReadonlySet<string>;
}

/** The menu's count and the ids its actions take: the selection when the card is part of a larger one. */
export function cardTargets(clickedId: string, t: CardTargets): { count: number; ids: string[] } {
  const inSelection = t.selectedIds.includes(clickedId);
  const count = inSelection && t.selectedCardIds.length > 1 ? t.selectedCardIds.length : 1;
  return { count, ids: contextMenuTargets(clickedId, t.selectedIds) };
}

export function cardMenu(clickedId: string, t: CardTargets, a: CardMenuActions): ContextMenuEntry[] {
  const { count, ids } = cardTargets(clickedId, t);
  const counted = (label: string) => (count > 1 ? `${label} (${count})` : label);
  const tail: ContextMenuEntry[] = [];
  const { duplicate, remove } = a;
  if (duplicate) tail.push({ label: counted(labelOf("duplicateCards")), icon: "copy", run: () => duplicate(ids) });
  if (remove)
    tail.push({
      label: counted(labelOf("deleteCards")),
      icon: "trash",
      danger: true,
      run: () => remove(ids.filter((id) => !t.regionIds.has(id))),
    });
  return [
    { label: "Select Connected", icon: "network", run: a.selectConnected },
    { label: "Trace impact (downstream)", icon: "right", run: () => a.trace("downstream") },
    { label: "Trace causes (upstream)", icon: "left", run: () => a.trace("upstream") },
    SEP,
    { label: "Bring to Front", icon: "front", run: a.bringToFront },
    { label: "Send to Back", icon: "back", run: a.sendToBack },
    ...(tail.length > 0 ? [SEP, ...tail] : []),
  ];
}

export interface EdgeMenuActions {
  clearWaypoints: () => void;
  remove: () => void;
}

export function edgeMenu(edge: Pick<TesEdge, "waypoints">, a: EdgeMenuActions): ContextMenuEntry[] {
  const clear: ContextMenuEntry[] =
    edge.waypoints && edge.waypoints.length > 0
      ? [{ label: "Clear Waypoints", icon: "minimize", run: a.clearWaypoints }, SEP]
      : [];
  return [...clear, { label: "Delete Edge", icon: "trash", danger: true, run: a.remove }];
}

/** A node's context menu acts on the whole selection when the node is part of a larger one. */
export function contextMenuTargets(clickedId: string, selectedNodeIds: readonly string[]): string[] {
  if (selectedNodeIds.length > 1 && selectedNodeIds.includes(clickedId)) return [...selectedNodeIds];
  return [clickedId];
}
