// The workspace's own state beside the graph store, outside React: the selection
// with its open panel as one value, and the view's commands as calls that the
// canvas and the side bar carry out while they are on screen.

import { EMPTY_SELECTION, type SelectionState } from "./selection";

export type ViewCommand = "fitView" | "zoomToSelection" | "selectAll" | "selectRegionNodes" | "focusSearch";

/** What the canvas and the side bar listen to. */
export interface ViewCommands {
  onViewCommand: (listener: (command: ViewCommand) => void) => () => void;
}

export class WorkspaceStore implements ViewCommands {
  private selection: SelectionState = EMPTY_SELECTION;
  private readonly listeners = new Set<() => void>();
  private readonly viewListeners = new Set<(command: ViewCommand) => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSelection = (): SelectionState => this.selection;

  /** One transition of the selection; listeners hear of it only when the value changed. */
  select = (next: SelectionState | ((current: SelectionState) => SelectionState)): void => {
    const value = typeof next === "function" ? next(this.selection) : next;
    if (value === this.selection) return;
    this.selection = value;
    for (const l of [...this.listeners]) l();
  };

  onViewCommand = (listener: (command: ViewCommand) => void): (() => void) => {
    this.viewListeners.add(listener);
    return () => this.viewListeners.delete(listener);
  };

  private command(command: ViewCommand): void {
    for (const l of [...this.viewListeners]) l(command);
  }

  /** Fits every element into view. */
  fitView = (): void => this.command("fitView");
  /** Fits the selected cards, or everything when none is selected. */
  zoomToSelection = (): void => this.command("zoomToSelection");
  /** Selects every card, region and edge on the canvas. */
  selectAll = (): void => this.command("selectAll");
  /** Selects exactly the cards inside the selected region. */
  selectRegionNodes = (): void => this.command("selectRegionNodes");
  /** Puts the focus in the side bar's search field. */
  focusSearch = (): void => this.command("focusSearch");
}
