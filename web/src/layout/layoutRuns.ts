// The auto layout that runs now, if any: its progress for the bar that shows it once
// it takes longer than a moment, and its cancellation. One runs at a time.

import { LayoutCancelled, type LayoutRun } from "./layeredLayout";
import { Listeners } from "../util/listeners";

/** A run shorter than this shows no bar. */
export const SHOW_PROGRESS_AFTER_MS = 400;

export interface LayoutRunState {
  running: boolean;
  /** The bar is on screen. */
  shown: boolean;
  /** The share done, 0 to 1. */
  done: number;
  cards: number;
}

const IDLE: LayoutRunState = { running: false, shown: false, done: 0, cards: 0 };

export class LayoutRuns {
  private state: LayoutRunState = IDLE;
  private readonly listeners = new Listeners();
  private abort: AbortController | null = null;

  subscribe = this.listeners.subscribe;

  getSnapshot = (): LayoutRunState => this.state;

  private set(next: Partial<LayoutRunState>): void {
    this.state = { ...this.state, ...next };
    this.listeners.notify();
  }

  /** Runs the work with progress and a cancel signal; null when it was cancelled or another run is on. */
  run = async <T>(cards: number, work: (run: LayoutRun) => Promise<T>): Promise<T | null> => {
    if (this.abort) return null;
    const abort = new AbortController();
    this.abort = abort;
    this.set({ running: true, shown: false, done: 0, cards });
    const timer = setTimeout(() => this.set({ shown: true }), SHOW_PROGRESS_AFTER_MS);
    try {
      const result = await work({ signal: abort.signal, onProgress: (done) => this.set({ done }) });
      // A cancel that came after the work was done still cancels.
      return abort.signal.aborted ? null : result;
    } catch (err) {
      if (err instanceof LayoutCancelled) return null;
      throw err;
    } finally {
      clearTimeout(timer);
      this.abort = null;
      this.state = IDLE;
      this.listeners.notify();
    }
  };

  cancel = (): void => this.abort?.abort();
}

/** The page's one run. */
export const layoutRuns = new LayoutRuns();
