// Folds a fresh list from the native side or the host into the current one.

export interface HasId {
  id: string;
}

// The JSON text of a local item, made once: local items live on from reload to reload, and records are
// never changed in place, so each is written out only the first time it is compared.
const texts = new WeakMap<object, string>();
function textOf(item: object): string {
  let text = texts.get(item);
  if (text === undefined) {
    text = JSON.stringify(item);
    texts.set(item, text);
  }
  return text;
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
    if (mine !== undefined && (keep.has(item.id) || textOf(mine) === JSON.stringify(item))) {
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
