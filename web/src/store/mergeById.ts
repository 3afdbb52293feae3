// Folds a fresh list from the native side or the host into the current one.

export interface HasId {
  id: string;
}

type Json = Record<string, unknown>;

/** A value as JSON writes it when it is not an object: numbers that are not finite are written as null. */
function leaf(x: unknown): unknown {
  return typeof x === "number" && !Number.isFinite(x) ? null : x;
}

/** Whether JSON leaves the value out of an object (and writes null for it in an array). */
function omitted(x: unknown): boolean {
  return x === undefined || typeof x === "function" || typeof x === "symbol";
}

function plain(o: object): o is Json {
  const proto = Object.getPrototypeOf(o) as unknown;
  return (proto === Object.prototype || proto === null) && typeof (o as Json).toJSON !== "function";
}

function sameItems(a: unknown[], b: unknown[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = omitted(a[i]) ? null : a[i];
    const y = omitted(b[i]) ? null : b[i];
    if (!sameJson(x, y)) return false;
  }
  return true;
}

/** Field by field, skipping the fields JSON leaves out. */
function sameWrittenFields(a: Json, b: Json, ka: readonly string[], kb: readonly string[]): boolean {
  let i = 0;
  let j = 0;
  for (;;) {
    while (i < ka.length && omitted(a[ka[i]])) i++;
    while (j < kb.length && omitted(b[kb[j]])) j++;
    if (i === ka.length || j === kb.length) return i === ka.length && j === kb.length;
    if (ka[i] !== kb[j] || !sameJson(a[ka[i]], b[kb[j]])) return false;
    i++;
    j++;
  }
}

function sameFields(a: Json, b: Json): boolean {
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  // Records of one kind have the same keys in the same order: compared pairwise, with the
  // general walk only where a key differs or a field is one JSON leaves out.
  if (ka.length === kb.length) {
    for (let i = 0; i < ka.length; i++) {
      const k = ka[i];
      if (k !== kb[i]) return sameWrittenFields(a, b, ka, kb);
      const x = a[k];
      const y = b[k];
      if (x === y) continue;
      if (omitted(x) || omitted(y)) return sameWrittenFields(a, b, ka, kb);
      if (!sameJson(x, y)) return false;
    }
    return true;
  }
  return sameWrittenFields(a, b, ka, kb);
}

/**
 * Whether two values have exactly the same JSON text, found without writing it: objects field by
 * field in their order, arrays item by item. Anything but plain objects and arrays is compared by
 * its text.
 */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  const objectA = typeof a === "object" && a !== null;
  const objectB = typeof b === "object" && b !== null;
  if (!objectA && !objectB) return leaf(a) === leaf(b);
  const listA = Array.isArray(a);
  const listB = Array.isArray(b);
  if (listA && listB) return sameItems(a as unknown[], b as unknown[]);
  const plainA = objectA && !listA && plain(a);
  const plainB = objectB && !listB && plain(b);
  if (plainA && plainB) return sameFields(a, b);
  // An object that writes itself (a date, a toJSON) may write any text.
  if ((objectA && !listA && !plainA) || (objectB && !listB && !plainB)) return JSON.stringify(a) === JSON.stringify(b);
  return false;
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
    if (mine !== undefined && (keep.has(item.id) || sameJson(mine, item))) {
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
