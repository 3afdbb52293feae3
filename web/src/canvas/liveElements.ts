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

export interface Step {
  mounted: ReadonlySet<string>;
  /** Whether everything wanted exists now. */
  settled: boolean;
}

/**
 * One step from the mounted set towards the wanted one: every id no longer wanted
 * goes, and at most `budget` wanted ids join, in the order of `priority` (lower
 * first). Keeps the set's identity when nothing changes.
 */
export function stepMounted(
  mounted: ReadonlySet<string>,
  wanted: ReadonlySet<string>,
  budget: number,
  priority: (id: string) => number,
): Step {
  const missing: string[] = [];
  for (const id of wanted) if (!mounted.has(id)) missing.push(id);
  let stale = false;
  for (const id of mounted)
    if (!wanted.has(id)) {
      stale = true;
      break;
    }
  if (missing.length === 0 && !stale) return { mounted, settled: true };
  const next = new Set<string>();
  for (const id of mounted) if (wanted.has(id)) next.add(id);
  if (missing.length > budget) missing.sort((a, b) => priority(a) - priority(b));
  for (const id of missing.slice(0, budget)) next.add(id);
  return { mounted: next, settled: missing.length <= budget };
}

/** How many elements the next step mounts, from how long the last step's commit took. */
export function nextBudget(budget: number, lastMs: number): number {
  if (lastMs < 8) return Math.min(400, budget * 2);
  if (lastMs > 24) return Math.max(8, Math.floor(budget / 2));
  return budget;
}

export const FIRST_BUDGET = 60;
