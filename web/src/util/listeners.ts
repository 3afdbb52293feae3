// The subscribers of a small store that React reads through useSyncExternalStore.

export class Listeners {
  private readonly fns = new Set<() => void>();

  subscribe = (fn: () => void): (() => void) => {
    this.fns.add(fn);
    return () => {
      this.fns.delete(fn);
    };
  };

  /** Tells every subscriber, including those a call unsubscribes meanwhile. */
  notify(): void {
    for (const fn of [...this.fns]) fn();
  }
}
