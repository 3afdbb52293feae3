// What changed between two versions of a list or a map whose unchanged entries keep their identity
// (the store's lists after a reload, the canvas's boxes), so the canvas's derived structures are
// brought up to date for those entries alone.

import type { DrawnEdge } from "./canvasLogic";

/** Where two lists differ: `last[start, lastEnd)` gave way to `next[start, nextEnd)`. */
export interface Span {
  start: number;
  lastEnd: number;
  nextEnd: number;
}

/** The one stretch outside of which the lists hold the same items in the same order; null when they are the same. */
export function changedSpan<T>(
  last: readonly T[],
  next: readonly T[],
  same: (a: T, b: T) => boolean = Object.is,
): Span | null {
  if (last === next) return null;
  const min = Math.min(last.length, next.length);
  let start = 0;
  while (start < min && same(last[start], next[start])) start++;
  if (start === last.length && start === next.length) return null;
  let lastEnd = last.length;
  let nextEnd = next.length;
  while (lastEnd > start && nextEnd > start && same(last[lastEnd - 1], next[nextEnd - 1])) {
    lastEnd--;
    nextEnd--;
  }
  return { start, lastEnd, nextEnd };
}

/** How many items of the two lists a span holds. */
export const spanSize = (s: Span | null): number => (s ? s.lastEnd - s.start + s.nextEnd - s.start : 0);

/** The most changed entries that are brought up to date one by one; beyond, a structure is made whole. */
export function changeCap(size: number): number {
  return Math.max(64, size >> 3);
}

/** Whether two drawn edges draw the same record the same way. */
export function sameDrawnEdge(a: DrawnEdge, b: DrawnEdge): boolean {
  return (
    a.edge === b.edge &&
    a.id === b.id &&
    a.source === b.source &&
    a.target === b.target &&
    a.redirected === b.redirected
  );
}

const NONE: ReadonlySet<string> = new Set();

/**
 * Which keys a derived map changed from the map it was made from. Only the last step of each map is
 * kept, so a map holds its predecessor and no older one.
 */
const steps = new WeakMap<object, { from: object; changed: ReadonlySet<string> }>();

/** Notes that `next` is `from` with the entries under `changed` set anew or removed. */
export function noteStep(next: object, from: object, changed: ReadonlySet<string>): void {
  if (next === from) return;
  steps.delete(from);
  steps.set(next, { from, changed });
}

/** The keys whose entries differ between `from` and `next`, when `next` was noted as made from it; else null. */
export function changedSince(from: object, next: object): ReadonlySet<string> | null {
  if (from === next) return NONE;
  const step = steps.get(next);
  return step && step.from === from ? step.changed : null;
}

/** The keys whose values differ between two maps (by identity), those in one only included. */
export function changedKeys<V>(a: ReadonlyMap<string, V>, b: ReadonlyMap<string, V>, into = new Set<string>()) {
  if (a === b) return into;
  for (const [id, v] of b) if (a.get(id) !== v) into.add(id);
  for (const id of a.keys()) if (!b.has(id)) into.add(id);
  return into;
}

/**
 * Each id's index in a list, followed through changed stretches without making the whole map again:
 * a map of the indices at one time and the stretches changed since, each with the new indices of the
 * ids it placed.
 */
export class IdIndex {
  private constructor(
    readonly list: readonly { id: string }[],
    private readonly base: ReadonlyMap<string, number>,
    private readonly steps: readonly { span: Span; placed: ReadonlyMap<string, number> }[],
  ) {}

  static of(list: readonly { id: string }[]): IdIndex {
    return new IdIndex(list, new Map(list.map((x, i) => [x.id, i])), []);
  }

  get(id: string): number | undefined {
    let i = this.base.get(id);
    for (const { span, placed } of this.steps) {
      const at = placed.get(id);
      if (at !== undefined) i = at;
      else if (i !== undefined && i >= span.start) i = i < span.lastEnd ? undefined : i + span.nextEnd - span.lastEnd;
    }
    return i;
  }

  /** The index of the next list: the same while it holds the same ids in the same order. */
  follow(list: readonly { id: string }[]): IdIndex {
    if (list === this.list) return this;
    const span = changedSpan(this.list, list, (a, b) => a.id === b.id);
    if (!span) return this;
    if (this.steps.length >= 8 || spanSize(span) > changeCap(list.length)) return IdIndex.of(list);
    const placed = new Map<string, number>();
    for (let k = span.start; k < span.nextEnd; k++) placed.set(list[k].id, k);
    return new IdIndex(list, this.base, [...this.steps, { span, placed }]);
  }
}

/** The ids of the set that are not among the ids of the span's stretch of the next list. */
export function outsideOf<R>(
  ids: ReadonlySet<string>,
  next: readonly R[],
  span: Span | null,
  idOf: (r: R) => string,
): ReadonlySet<string> {
  if (ids.size === 0 || !span || span.nextEnd === span.start) return ids;
  const rest = new Set(ids);
  for (let k = span.start; k < span.nextEnd; k++) rest.delete(idOf(next[k]));
  return rest;
}

/** The indices of the drawn edges with an end among the ids, found once for a list and a set. */
const touching = new WeakMap<ReadonlySet<string>, { drawn: readonly DrawnEdge[]; at: readonly number[] }>();

/**
 * The indices of the drawn edges with an end among `changed` (the ids whose boxes a step changed). When
 * every drawn edge had both ends drawn (`dangling` 0), an id new to `lastBoxes` has no edge from before,
 * so only the others are looked for.
 */
export function edgesTouching(
  drawn: readonly DrawnEdge[],
  changed: ReadonlySet<string>,
  lastBoxes: ReadonlyMap<string, unknown>,
  dangling: number,
): readonly number[] {
  if (changed.size === 0) return [];
  if (dangling === 0 && [...changed].every((id) => !lastBoxes.has(id))) return [];
  const made = touching.get(changed);
  if (made && made.drawn === drawn) return made.at;
  const at: number[] = [];
  for (let k = 0; k < drawn.length; k++) if (changed.has(drawn[k].source) || changed.has(drawn[k].target)) at.push(k);
  touching.set(changed, { drawn, at });
  return at;
}

const GONE = Symbol("gone");

/**
 * A map made from another by a few changes without copying it: the changes lie over the other's entries
 * (which it shares with every map made from it) until they grow too many, when the map is made whole.
 * Entries are iterated in the base's order, new keys after.
 */
export class LayeredMap<V> implements ReadonlyMap<string, V> {
  private constructor(
    private readonly base: ReadonlyMap<string, V>,
    private readonly top: ReadonlyMap<string, V | typeof GONE>,
    readonly size: number,
  ) {}

  /** The map with `changes` made: a value set, or `undefined` for a key removed. */
  static changed<V>(last: ReadonlyMap<string, V>, changes: ReadonlyMap<string, V | undefined>): ReadonlyMap<string, V> {
    const base = last instanceof LayeredMap ? (last.base as ReadonlyMap<string, V>) : last;
    const top = new Map<string, V | typeof GONE>(last instanceof LayeredMap ? last.top : []);
    let size = last.size;
    for (const [key, value] of changes) {
      size += (value !== undefined ? 1 : 0) - (last.has(key) ? 1 : 0);
      top.set(key, value === undefined ? GONE : value);
    }
    if (top.size <= changeCap(base.size) >> 1) return new LayeredMap(base, top, size);
    const whole = new Map(base);
    for (const [key, value] of top) {
      if (value === GONE) whole.delete(key);
      else whole.set(key, value);
    }
    return whole;
  }

  get(key: string): V | undefined {
    const value = this.top.get(key);
    if (value === undefined) return this.base.get(key);
    return value === GONE ? undefined : value;
  }

  has(key: string): boolean {
    const value = this.top.get(key);
    return value === undefined ? this.base.has(key) : value !== GONE;
  }

  *entries(): MapIterator<[string, V]> {
    for (const [key, value] of this.base) {
      const over = this.top.get(key);
      if (over === undefined) yield [key, value];
      else if (over !== GONE) yield [key, over];
    }
    for (const [key, value] of this.top) if (value !== GONE && !this.base.has(key)) yield [key, value];
  }

  *keys(): MapIterator<string> {
    for (const [key] of this.entries()) yield key;
  }

  *values(): MapIterator<V> {
    for (const [, value] of this.entries()) yield value;
  }

  [Symbol.iterator](): MapIterator<[string, V]> {
    return this.entries();
  }

  forEach(call: (value: V, key: string, map: ReadonlyMap<string, V>) => void): void {
    for (const [key, value] of this.entries()) call(value, key, this);
  }
}
