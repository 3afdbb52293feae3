// A uniform grid over boxes in canvas units: what lies under a point (topmost first)
// and what a rectangle touches, without a scan over every item.

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface IndexedItem {
  id: string;
  box: Box;
  /** Stacking level; a higher one lies above, and at equal levels the later item does. */
  z: number;
}

const CELL = 1024;

/** The smallest box holding all the boxes, or null for none. */
export function unionBox(boxes: Iterable<Box>): Box | null {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const b of boxes) {
    x0 = Math.min(x0, b.x);
    y0 = Math.min(y0, b.y);
    x1 = Math.max(x1, b.x + b.width);
    y1 = Math.max(y1, b.y + b.height);
  }
  return x0 === Infinity ? null : { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

export function sameBox(a: Box, b: Box): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

export function touches(a: Box, b: Box): boolean {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

export function containsPoint(b: Box, p: { x: number; y: number }): boolean {
  return p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height;
}

const cellOf = (v: number) => Math.floor(v / CELL);
const key = (cx: number, cy: number) => cx * 1_000_003 + cy;

/** An item with its place in the index's order: at one stacking level the higher order lies above. */
interface Entry<T> {
  item: T;
  order: number;
}

/** The keys of the cells a box reaches, or null when it reaches too many for the grid. */
function cellsOf(box: Box): number[] | null {
  const x0 = cellOf(box.x);
  const x1 = cellOf(box.x + box.width);
  const y0 = cellOf(box.y);
  const y1 = cellOf(box.y + box.height);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) return null;
  const out: number[] = [];
  for (let cx = x0; cx <= x1; cx++) for (let cy = y0; cy <= y1; cy++) out.push(key(cx, cy));
  return out;
}

const byOrder = <T>(a: Entry<T>, b: Entry<T>) => a.order - b.order;

export class SpatialIndex<T extends IndexedItem = IndexedItem> {
  private cells = new Map<number, Entry<T>[]>();
  /** Items too large for the grid are tested one by one. */
  private large: Entry<T>[] = [];
  private list: readonly T[] | null;
  /** Items given but not yet put in the grid: it is made at the first question, not in the frame that makes the index. */
  private unplaced: readonly T[] | null;

  /** The items in their order: at one stacking level a later item lies above an earlier one. */
  constructor(items: readonly T[]) {
    this.list = items;
    this.unplaced = items.length > 0 ? items : null;
  }

  /** The grid, made from the items given when first asked for. */
  private placed(): this {
    const items = this.unplaced;
    if (items) {
      this.unplaced = null;
      items.forEach((item, order) => this.put({ item, order }));
    }
    return this;
  }

  /** The same index made a part of the items at a time, yielding after each part. */
  static *inParts<T extends IndexedItem>(items: readonly T[], part: number): Generator<void, SpatialIndex<T>> {
    const index = new SpatialIndex<T>([]);
    index.list = items;
    for (let order = 0; order < items.length; order++) {
      index.put({ item: items[order], order });
      if (order % part === part - 1) yield;
    }
    return index;
  }

  private put(entry: Entry<T>, copied?: Set<number>) {
    const { x, y, width, height } = entry.item.box;
    const x0 = cellOf(x);
    const x1 = cellOf(x + width);
    const y0 = cellOf(y);
    const y1 = cellOf(y + height);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
      this.large.push(entry);
      return;
    }
    for (let cx = x0; cx <= x1; cx++)
      for (let cy = y0; cy <= y1; cy++) {
        const k = key(cx, cy);
        let list = this.cells.get(k);
        if (!list) this.cells.set(k, (list = []));
        else if (copied && !copied.has(k)) this.cells.set(k, (list = [...list]));
        copied?.add(k);
        list.push(entry);
      }
  }

  /** The items in their order. */
  get items(): readonly T[] {
    if (!this.list) {
      const seen = new Set<Entry<T>>(this.large);
      for (const list of this.cells.values()) for (const e of list) seen.add(e);
      this.list = [...seen].sort(byOrder).map((e) => e.item);
    }
    return this.list;
  }

  /** The entry of the item with this id and box, if the index holds it. */
  private entry(id: string, box: Box): Entry<T> | undefined {
    this.placed();
    const keys = cellsOf(box);
    const list = keys ? this.cells.get(keys[0]) : this.large;
    return list?.find((e) => e.item.id === id);
  }

  /** The order of the item with this id and box; undefined when the index does not hold it. */
  orderOf(id: string, box: Box): number | undefined {
    return this.entry(id, box)?.order;
  }

  /**
   * A copy without the `removed` items (each given with the box it is indexed under) and with the `added` ones
   * at their orders; the cells neither reaches are shared with this index.
   */
  patched(removed: readonly { id: string; box: Box }[], added: readonly Entry<T>[]): SpatialIndex<T> {
    this.placed();
    const next = new SpatialIndex<T>([]);
    next.cells = new Map(this.cells);
    next.large = this.large;
    next.list = null;
    const copied = new Set<number>();
    for (const { id, box } of removed) {
      const keys = cellsOf(box);
      if (!keys) {
        next.large = next.large.filter((e) => e.item.id !== id);
        continue;
      }
      for (const k of keys) {
        const list = next.cells.get(k);
        if (!list) continue;
        const kept = list.filter((e) => e.item.id !== id);
        if (kept.length === 0) next.cells.delete(k);
        else next.cells.set(k, kept);
        copied.add(k);
      }
    }
    if (next.large === this.large && added.some((e) => !cellsOf(e.item.box))) next.large = [...this.large];
    for (const e of added) next.put(e, copied);
    return next;
  }

  /** The entries whose cells the box reaches, each once, in order. */
  private candidates(box: Box): Entry<T>[] {
    this.placed();
    const x0 = cellOf(box.x);
    const x1 = cellOf(box.x + box.width);
    const y0 = cellOf(box.y);
    const y1 = cellOf(box.y + box.height);
    const seen = new Set<Entry<T>>(this.large);
    for (let cx = x0; cx <= x1; cx++)
      for (let cy = y0; cy <= y1; cy++) for (const e of this.cells.get(key(cx, cy)) ?? []) seen.add(e);
    return [...seen].sort(byOrder);
  }

  /** The items under the point, topmost first. */
  at(p: { x: number; y: number }): T[] {
    const hits = this.candidates({ x: p.x, y: p.y, width: 0, height: 0 }).filter((e) => containsPoint(e.item.box, p));
    return hits.sort((a, b) => b.item.z - a.item.z || b.order - a.order).map((e) => e.item);
  }

  /** The items the rectangle touches, in order. */
  touching(rect: Box): T[] {
    return this.candidates(rect)
      .filter((e) => touches(e.item.box, rect))
      .map((e) => e.item);
  }
}
