// Which cards and edges exist as page elements. Zoomed in, those near the view;
// at the compact level only the ones a person works with, over the drawn layer.
// New elements join a few at a time, so no frame waits for hundreds of them.

import { grow, insideBox, viewBox, type View } from "./compactScene";
import type { Box } from "./spatialIndex";

/** Zoomed in, elements within this fraction of the view beyond each side exist. */
export const MOUNT_MARGIN = 0.1;

/**
 * The area whose elements exist while zoomed in: kept while the view stays inside
 * it and it is not much larger than the view, else the view grown by the margin.
 */
export function mountArea(current: Box | null, view: View): Box {
  const shown = viewBox(view);
  if (current && insideBox(shown, current) && current.width < shown.width * 1.6) return current;
  return grow(shown, MOUNT_MARGIN);
}

/**
 * Zoomed in, a mounted element stays while it touches the view grown by this
 * fraction on each side, so a pan back and forth mounts nothing twice.
 */
export const KEEP_MARGIN = 0.35;

/** The area whose mounted elements may stay, taken when the mount area is renewed. */
export function keepArea(view: View): Box {
  return grow(viewBox(view), KEEP_MARGIN);
}

export interface Step {
  mounted: ReadonlySet<string>;
  /** Whether everything wanted exists now. */
  settled: boolean;
}

/**
 * One step from the mounted set towards the wanted one: ids neither wanted nor
 * allowed to stay go, at most `leaving` of them (the farthest by `priority` first),
 * and at most `budget` wanted ids join, in the order of `priority` (lower first).
 * Keeps the set's identity when nothing changes.
 */
export function stepMounted(
  mounted: ReadonlySet<string>,
  wanted: ReadonlySet<string>,
  budget: number,
  priority: (id: string) => number,
  stay: ReadonlySet<string> = wanted,
  leaving = Infinity,
): Step {
  const missing: string[] = [];
  for (const id of wanted) if (!mounted.has(id)) missing.push(id);
  const stale: string[] = [];
  for (const id of mounted) if (!wanted.has(id) && !stay.has(id)) stale.push(id);
  if (missing.length === 0 && stale.length === 0) return { mounted, settled: true };
  const next = new Set(mounted);
  if (stale.length > leaving) stale.sort((a, b) => priority(b) - priority(a));
  for (const id of stale.slice(0, leaving)) next.delete(id);
  if (missing.length > budget) missing.sort((a, b) => priority(a) - priority(b));
  for (const id of missing.slice(0, budget)) next.add(id);
  return { mounted: next, settled: missing.length <= budget && stale.length <= leaving };
}

/**
 * How many elements the next step mounts, from how long the last step's whole frame
 * took (its render, the page's layout and painting): more while frames stay short,
 * fewer once a frame runs long.
 */
export function nextBudget(budget: number, frameMs: number): number {
  if (frameMs < 28) return Math.min(MAX_BUDGET, budget * 2);
  // Each step costs the page a fixed amount besides its elements: too small a budget only adds steps.
  if (frameMs > 60) return Math.max(24, Math.floor(budget / 2));
  return budget;
}

export const FIRST_BUDGET = 24;
const MAX_BUDGET = 240;
