// Folds a fresh list from the native side or the host into the current one.

export interface HasId {
  id: string;
}

/**
 * Takes the fresh list's order and items, except that an item whose id is kept
 * stays as it is locally, and an unchanged item keeps its identity (so it is not
 * drawn again). Kept items that the fresh list lacks are appended: a change still
 * on its way to the host is not undone by an answer that does not know it yet.
 * The result is always a new list.
 */
export function mergeById<T extends HasId>(current: readonly T[], fresh: readonly T[], keep: ReadonlySet<string>): T[] {
  const byId = new Map<string, T>();
  for (const item of current) byId.set(item.id, item);
  const freshIds = new Set<string>();
  const out: T[] = [];
  for (const item of fresh) {
    freshIds.add(item.id);
    const mine = byId.get(item.id);
    if (mine !== undefined && (keep.has(item.id) || JSON.stringify(mine) === JSON.stringify(item))) {
      out.push(mine);
    } else {
      out.push(item);
    }
  }
  for (const item of current) {
    if (!freshIds.has(item.id) && keep.has(item.id)) out.push(item);
  }
  return out;
}
