// The first scene of a large map made in steps: each step makes some of its cards and edges,
// which the scene's making keeps by record, so that the whole scene made afterwards mostly
// gathers what the steps made and no single frame holds the making of all of it.

import { useEffect, useMemo } from "react";
import type { TesNode } from "../api/types";
import { useFollowingState } from "../util/useFollowingState";
import { useLatest } from "../util/useLatest";
import { madeInSteps } from "../util/frameSteps";
import { buildScene, type SceneInputs } from "./buildScene";

/** From this many cards and edges together, the first scene is made in steps. */
export const WARM_FROM = 4000;
/** Cards or edges made between two looks at the clock. */
const PART = 250;

/**
 * Makes the scene of `inputs()` a part at a time, yielding after each part: the cards first,
 * then the edges with the cards at their ends. Each part reads the inputs anew, so a step
 * after a change makes its part for the inputs of the moment.
 */
export function* warmParts(inputs: () => SceneInputs): Generator<void> {
  const { nodes, drawn } = inputs();
  for (let i = 0; i < nodes.length; i += PART) {
    buildScene({ ...inputs(), nodes: nodes.slice(i, i + PART), drawn: [] });
    yield;
  }
  const byId = new Map(nodes.map((n) => [n.id, n]));
  for (let i = 0; i < drawn.length; i += PART) {
    const part = drawn.slice(i, i + PART);
    const ends = new Set<TesNode>();
    for (const d of part) {
      const source = byId.get(d.source);
      const target = byId.get(d.target);
      if (source) ends.add(source);
      if (target) ends.add(target);
    }
    buildScene({ ...inputs(), nodes: [...ends], drawn: part });
    yield;
  }
}

/** Made once the layer was wanted while the map was small: a small map's first scene is made at once. */
function followMade(made: boolean, now: { wanted: boolean; big: boolean }): boolean {
  return made || (now.wanted && !now.big);
}

/**
 * Whether the first scene may be made now: at once for a small map; for a large one once its
 * parts have been made in tasks between the page's frames, started when the scene is first
 * wanted. After that every scene is made at once.
 */
export function useWarmScene(wanted: boolean, inputs: SceneInputs): boolean {
  const latest = useLatest(inputs);
  const big = inputs.nodes.length + inputs.drawn.length >= WARM_FROM;
  const now = useMemo(() => ({ wanted, big }), [wanted, big]);
  const [made, setMade] = useFollowingState(() => false, now, followMade);
  const waiting = wanted && big && !made;
  useEffect(() => {
    if (!waiting) return;
    return madeInSteps(
      warmParts(() => latest.current),
      () => setMade(() => true),
    );
  }, [waiting, latest, setMade]);
  return made || !big;
}
