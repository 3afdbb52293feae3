// The first scene of a large map made in steps, some of its cards and edges in each, so that no
// single frame holds the making of all of it; the layer's scene follows from the one made so.

import { useEffect, useMemo, useState } from "react";
import { useFollowingState } from "../util/useFollowingState";
import { useLatest } from "../util/useLatest";
import { madeInSteps } from "../util/frameSteps";
import { sceneInParts, type SceneInputs, type SceneMade } from "./buildScene";

/** From this many cards and edges together, the first scene is made in steps. */
export const WARM_FROM = 4000;
/** Cards or edges made between two looks at the clock. */
const PART = 250;

/** Made once the layer was wanted while the map was small: a small map's first scene is made at once. */
function followMade(made: boolean, now: { wanted: boolean; big: boolean }): boolean {
  return made || (now.wanted && !now.big);
}

/**
 * Whether the first scene may be made now: at once for a small map; for a large one once it has
 * been made in parts in tasks between the page's frames, started when the scene is first wanted
 * (`ahead`, for the inputs of that moment). After that every scene is made at once.
 */
export function useWarmScene(wanted: boolean, inputs: SceneInputs): { ready: boolean; ahead: SceneMade | null } {
  const latest = useLatest(inputs);
  const big = inputs.nodes.length + inputs.drawn.length >= WARM_FROM;
  const now = useMemo(() => ({ wanted, big }), [wanted, big]);
  const [made, setMade] = useFollowingState(() => false, now, followMade);
  const [ahead, setAhead] = useState<SceneMade | null>(null);
  const waiting = wanted && big && !made;
  useEffect(() => {
    if (!waiting) return;
    return madeInSteps(sceneInParts(latest.current, PART), (scene) => {
      setAhead(scene);
      setMade(() => true);
    });
  }, [waiting, latest, setMade]);
  return useMemo(() => ({ ready: made || !big, ahead }), [made, big, ahead]);
}
