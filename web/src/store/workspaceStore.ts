// The workspace's own state beside the graph store, outside React: the selection
// with its open panel as one value, the canvas's selection and picking order, the
// expand, highlight, flash and trace marks, the open dialogs, and the view's
// commands as calls that the canvas and the side bar carry out while they are on
// screen. Components read it through selectors.

import type { TesNode, TesRegion, TraceResult } from "../api/types";
import type { Point } from "../util/positions";
import { EMPTY_SELECTION, navigateToNode, navigateToRegion, type SelectionState } from "./selection";

/** A view: its translation and scale. */
export interface View {
  x: number;
  y: number;
  zoom: number;
}

export type ViewCommand =
  | { kind: "fitView" }
  | { kind: "zoomToSelection" }
  | { kind: "selectAll" }
  | { kind: "selectRegionNodes" }
  | { kind: "focusSearch" }
  | { kind: "scrollTo"; at: Point }
  | { kind: "moveTo"; view: View };

export type ViewCommandKind = ViewCommand["kind"];

/** What the canvas and the side bar listen to. */
export interface ViewCommands {
  onViewCommand: (listener: (command: ViewCommand) => void) => () => void;
}

/** Card and region ids, and edge ids, selected in the canvas. */
export interface CanvasSelection {
  nodeIds: string[];
  edgeIds: string[];
}

export type ExpandOverrides = ReadonlyMap<string, boolean>;

export type TraceDirection = "downstream" | "upstream";

export interface TraceState {
  seedId: string | null;
  direction: TraceDirection;
  /** The newest answer for the seed and direction. */
  result: TraceResult | null;
  nodeIds: ReadonlySet<string>;
  edgeIds: ReadonlySet<string>;
}

/** The add picker: where it shows, the canvas point it adds at, and the region it adds into. */
export interface CreatePicker {
  screen: Point;
  canvas: Point;
  regionId: string | null;
}

/** The tabs of the graph settings dialog. */
export type SettingsTab = "presets" | "fields" | "edge_fields" | "display" | "api" | "shortcuts";

/** The workspace's dialogs: each one is open while its value is not null. */
export interface Dialogs {
  about: true | null;
  newProject: true | null;
  hostSession: true | null;
  joinSession: true | null;
  quickFind: true | null;
  settings: SettingsTab | null;
  picker: CreatePicker | null;
  /** The quick-connect dialog's source node. */
  quickConnect: string | null;
}

export interface WorkspaceState {
  selection: SelectionState;
  /** The click multi-selection (Ctrl or Shift clicks), emptied when a single selection is made. */
  multi: readonly string[];
  canvas: CanvasSelection;
  /** The order in which the selected nodes were picked. */
  pickOrder: readonly string[];
  expandOverrides: ExpandOverrides;
  highlightedNodeIds: ReadonlySet<string>;
  flashingNodeId: string | null;
  trace: TraceState;
  dialogs: Dialogs;
  timelineShown: boolean;
  focusMode: boolean;
  zoom: number;
}

const NONE: ReadonlySet<string> = new Set();

export const NO_TRACE: TraceState = {
  seedId: null,
  direction: "downstream",
  result: null,
  nodeIds: NONE,
  edgeIds: NONE,
};

const CLOSED: Dialogs = {
  about: null,
  newProject: null,
  hostSession: null,
  joinSession: null,
  quickFind: null,
  settings: null,
  picker: null,
  quickConnect: null,
};

const START: WorkspaceState = {
  selection: EMPTY_SELECTION,
  multi: [],
  canvas: { nodeIds: [], edgeIds: [] },
  pickOrder: [],
  expandOverrides: new Map(),
  highlightedNodeIds: NONE,
  flashingNodeId: null,
  trace: NO_TRACE,
  dialogs: CLOSED,
  timelineShown: false,
  focusMode: false,
  zoom: 1,
};

/** How long a card flashes after a jump to it. */
export const FLASH_MS = 1200;

/** A drag longer than this on either axis drops the order in which the nodes were picked. */
export const DRAG_THRESHOLD = 10;

export function keepsPickingOrder(selectedCount: number, drag: { dx: number; dy: number }): boolean {
  if (selectedCount === 0) return false;
  if (selectedCount === 1) return true;
  return Math.abs(drag.dx) <= DRAG_THRESHOLD && Math.abs(drag.dy) <= DRAG_THRESHOLD;
}

const sameIds = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((id, i) => id === b[i]);

function singleIds(s: SelectionState): (string | null)[] {
  return [s.selectedNodeId, s.selectedEdgeId, s.selectedRegionId];
}

export class WorkspaceStore implements ViewCommands {
  private state: WorkspaceState = START;
  private readonly listeners = new Set<() => void>();
  private readonly viewListeners = new Set<(command: ViewCommand) => void>();
  private flashTimer: ReturnType<typeof setTimeout> | null = null;
  private view: View = { x: 0, y: 0, zoom: 1 };
  private centre: (() => Point | null) | null = null;
  private drag = { dx: 0, dy: 0 };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): WorkspaceState => this.state;

  getSelection = (): SelectionState => this.state.selection;

  private set(change: Partial<WorkspaceState>): void {
    this.state = { ...this.state, ...change };
    for (const l of [...this.listeners]) l();
  }

  /** One transition of the selection; listeners hear of it only when the value changed. */
  select = (next: SelectionState | ((current: SelectionState) => SelectionState)): void => {
    const current = this.state.selection;
    const value = typeof next === "function" ? next(current) : next;
    if (value === current) return;
    const before = singleIds(current);
    const after = singleIds(value);
    const newSingle = after.some((id, i) => id !== before[i]) && after.some((id) => id !== null);
    this.set({ selection: value, ...(newSingle && this.state.multi.length > 0 ? { multi: [] } : {}) });
  };

  /** A node reached from a list or a search: its panel opens, the view moves to it and it flashes. */
  goToNode = (node: TesNode): void => {
    this.select((s) => navigateToNode(s, node));
    this.scrollTo({ x: node.x, y: node.y });
    this.flash(node.id);
  };

  /** A region reached from a list: its panel opens and the view moves to its centre. */
  goToRegion = (region: TesRegion): void => {
    this.select((s) => navigateToRegion(s, region));
    this.scrollTo({ x: region.x + region.width / 2, y: region.y + region.height / 2 });
  };

  /** A new click multi-selection, which is also the picking order. */
  setMulti = (ids: readonly string[]): void => {
    if (sameIds(ids, this.state.multi) && sameIds(ids, this.state.pickOrder)) return;
    this.set({ multi: ids, pickOrder: ids });
  };

  /** The selection as the canvas holds it; a new selection after a long drag drops the picking order. */
  setCanvasSelection = (nodeIds: string[], edgeIds: string[]): void => {
    const { canvas, pickOrder } = this.state;
    const same = sameIds(canvas.nodeIds, nodeIds) && sameIds(canvas.edgeIds, edgeIds);
    const dropOrder = pickOrder.length > 0 && !keepsPickingOrder(nodeIds.length, this.drag);
    if (same && !dropOrder) return;
    this.set({ ...(same ? {} : { canvas: { nodeIds, edgeIds } }), ...(dropOrder ? { pickOrder: [] } : {}) });
  };

  /** The pointer's travel between the last press and its release. */
  setDragVector = (dx: number, dy: number): void => {
    this.drag = { dx, dy };
  };

  getDragVector = (): { dx: number; dy: number } => this.drag;

  setExpandOverrides = (overrides: ExpandOverrides): void => this.set({ expandOverrides: overrides });

  highlight = (ids: Iterable<string>): void => this.set({ highlightedNodeIds: new Set(ids) });

  /** The card flashes for a while; a new flash restarts the time. */
  flash = (id: string): void => {
    if (this.flashTimer) clearTimeout(this.flashTimer);
    this.set({ flashingNodeId: id });
    this.flashTimer = setTimeout(() => {
      this.flashTimer = null;
      this.set({ flashingNodeId: null });
    }, FLASH_MS);
  };

  /** A trace from the seed starts (the highlight goes); its answer comes through `traceAnswered`. */
  startTrace = (seedId: string, direction: TraceDirection): void =>
    this.set({ trace: { ...this.state.trace, seedId, direction }, highlightedNodeIds: NONE });

  setTraceDirection = (direction: TraceDirection): void => this.set({ trace: { ...this.state.trace, direction } });

  traceAnswered = (result: TraceResult | null): void =>
    this.set({
      trace: {
        ...this.state.trace,
        result,
        nodeIds: result ? new Set(result.nodes.map((n) => n.id)) : NONE,
        edgeIds: result ? new Set(result.edgeIds) : NONE,
      },
    });

  /** The trace ends; its direction stays for the next one. */
  clearTrace = (): void => {
    const { seedId, result, direction } = this.state.trace;
    if (seedId !== null || result !== null) this.set({ trace: { ...NO_TRACE, direction } });
  };

  open = <K extends keyof Dialogs>(dialog: K, value: NonNullable<Dialogs[K]>): void =>
    this.set({ dialogs: { ...this.state.dialogs, [dialog]: value } });

  close = (dialog: keyof Dialogs): void => {
    if (this.state.dialogs[dialog] !== null) this.set({ dialogs: { ...this.state.dialogs, [dialog]: null } });
  };

  toggleTimeline = (): void => this.set({ timelineShown: !this.state.timelineShown });

  toggleFocusMode = (): void => this.set({ focusMode: !this.state.focusMode });

  /** The canvas's view as it moves; listeners hear only of a new zoom. */
  setView = (view: View): void => {
    this.view = view;
    if (view.zoom !== this.state.zoom) this.set({ zoom: view.zoom });
  };

  getView = (): View => this.view;

  /** The canvas hands over how to find the canvas point under its own centre while it is on screen. */
  setCanvasCentre = (centre: (() => Point | null) | null): void => {
    this.centre = centre;
  };

  canvasCentre = (): Point | null => this.centre?.() ?? null;

  /** Ends the workspace's timers. */
  dispose = (): void => {
    if (this.flashTimer) clearTimeout(this.flashTimer);
    this.flashTimer = null;
  };

  onViewCommand = (listener: (command: ViewCommand) => void): (() => void) => {
    this.viewListeners.add(listener);
    return () => this.viewListeners.delete(listener);
  };

  private command(command: ViewCommand): void {
    for (const l of [...this.viewListeners]) l(command);
  }

  /** Fits every element into view. */
  fitView = (): void => this.command({ kind: "fitView" });
  /** Fits the selected cards, or everything when none is selected. */
  zoomToSelection = (): void => this.command({ kind: "zoomToSelection" });
  /** Selects every card, region and edge on the canvas. */
  selectAll = (): void => this.command({ kind: "selectAll" });
  /** Selects exactly the cards inside the selected region. */
  selectRegionNodes = (): void => this.command({ kind: "selectRegionNodes" });
  /** Puts the focus in the side bar's search field. */
  focusSearch = (): void => this.command({ kind: "focusSearch" });
  /** Moves the view's centre to a canvas point. */
  scrollTo = (at: Point): void => this.command({ kind: "scrollTo", at });
  /** Moves to a stored view (a bookmark). */
  moveTo = (view: View): void => this.command({ kind: "moveTo", view });
}
