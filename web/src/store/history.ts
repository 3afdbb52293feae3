// The workspace's undo history: two stacks of entries without a depth limit.
// What an entry does is decided by the code that pushes it; entries call the
// graph store's operations, so the local copy follows in both modes.

import { Listeners } from "../util/listeners";

export interface HistoryEntry {
  undo: () => Promise<unknown>;
  redo: () => Promise<unknown>;
}

export interface HistorySnapshot {
  undoCount: number;
  canUndo: boolean;
  canRedo: boolean;
  busy: boolean;
}

function removeLast<T>(list: T[], item: T): void {
  const i = list.lastIndexOf(item);
  if (i >= 0) list.splice(i, 1);
}

export class History {
  private readonly undoStack: HistoryEntry[] = [];
  private readonly redoStack: HistoryEntry[] = [];
  private busy = false;
  /** Actions still storing their change: their entry is not pushed yet. */
  private readonly pending = new Set<Promise<unknown>>();
  private snapshot: HistorySnapshot = { undoCount: 0, canUndo: false, canRedo: false, busy: false };
  private readonly listeners = new Listeners();

  subscribe = this.listeners.subscribe;

  getSnapshot = (): HistorySnapshot => this.snapshot;

  private changed(): void {
    this.snapshot = {
      undoCount: this.undoStack.length,
      canUndo: this.undoStack.length > 0,
      canRedo: this.redoStack.length > 0,
      busy: this.busy,
    };
    this.listeners.notify();
  }

  push = (entry: HistoryEntry): void => {
    this.undoStack.push(entry);
    this.redoStack.length = 0;
    this.changed();
  };

  /**
   * Marks an action as under way until `work` settles: an undo or redo asked for meanwhile waits for it,
   * so it undoes that action (once pushed) rather than the one before it.
   */
  during = (work: Promise<unknown>): void => {
    this.pending.add(work);
    const done = () => this.pending.delete(work);
    work.then(done, done);
  };

  undo = (): Promise<void> => this.step(this.undoStack, this.redoStack, "undo", "Undo failed; entry kept on the stack");

  redo = (): Promise<void> => this.step(this.redoStack, this.undoStack, "redo", "Redo failed; entry kept on the stack");

  private async step(from: HistoryEntry[], to: HistoryEntry[], run: "undo" | "redo", failure: string): Promise<void> {
    if (this.busy || (from.length === 0 && this.pending.size === 0)) return;
    this.busy = true;
    this.changed();
    try {
      while (this.pending.size > 0) await Promise.allSettled([...this.pending]);
      const entry = from[from.length - 1];
      if (!entry) return;
      await entry[run]();
      // The stack may have grown while the entry ran: take out this entry's last occurrence.
      removeLast(from, entry);
      to.push(entry);
    } catch (err) {
      console.error(failure, err);
    } finally {
      this.busy = false;
      this.changed();
    }
  }
}
