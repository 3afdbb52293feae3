// State that follows its inputs from one commit to the next without being set
// during render: a render works out the state for its inputs from the state the
// last commit kept, and a small store keeps that state once the render commits.

import { useCallback, useLayoutEffect, useMemo, useState, useSyncExternalStore } from "react";
import { Listeners } from "./listeners";

class Kept<S> {
  private readonly listeners = new Listeners();

  constructor(private state: S) {}

  subscribe = this.listeners.subscribe;

  get = (): S => this.state;

  set = (next: S): void => {
    if (next === this.state) return;
    this.state = next;
    this.listeners.notify();
  };
}

/**
 * A state brought up to date for each render's inputs by `follow`, which gets the kept
 * state and the inputs and gives the state itself when nothing changes (so following
 * twice is following once). `inputs` keeps its identity while the inputs stay; `follow`
 * is a module function. Gives the state as drawn, an update for handlers, and the kept
 * state (the drawn one once the render has committed) for handlers to read.
 */
export function useFollowingState<S, I>(
  start: () => S,
  inputs: I,
  follow: (state: S, inputs: I) => S,
): readonly [S, (change: (state: S) => S) => void, () => S] {
  const [kept] = useState(() => new Kept(follow(start(), inputs)));
  const state = useSyncExternalStore(kept.subscribe, kept.get);
  const drawn = useMemo(() => follow(state, inputs), [follow, state, inputs]);
  useLayoutEffect(() => {
    if (kept.get() === state) kept.set(drawn);
  }, [kept, state, drawn]);
  const update = useCallback((change: (state: S) => S) => kept.set(change(kept.get())), [kept]);
  return [drawn, update, kept.get] as const;
}
