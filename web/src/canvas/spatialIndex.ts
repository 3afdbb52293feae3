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

export class SpatialIndex<T extends IndexedItem = IndexedItem> {
  private readonly cells = new Map<number, number[]>();
  /** Items too large for the grid are tested one by one. */
  private readonly large: number[] = [];

  constructor(readonly items: readonly T[]) {
    items.forEach((item, i) => {
      const { x, y, width, height } = item.box;
      const x0 = cellOf(x);
      const x1 = cellOf(x + width);
      const y0 = cellOf(y);
      const y1 = cellOf(y + height);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
        this.large.push(i);
        return;
      }
      for (let cx = x0; cx <= x1; cx++)
        for (let cy = y0; cy <= y1; cy++) {
          const k = key(cx, cy);
          const list = this.cells.get(k);
          if (list) list.push(i);
          else this.cells.set(k, [i]);
        }
    });
  }

  /** The indices of the items whose cells the box reaches, each once, in item order. */
  private candidates(box: Box): number[] {
    const x0 = cellOf(box.x);
    const x1 = cellOf(box.x + box.width);
    const y0 = cellOf(box.y);
    const y1 = cellOf(box.y + box.height);
    const seen = new Set<number>(this.large);
    for (let cx = x0; cx <= x1; cx++)
      for (let cy = y0; cy <= y1; cy++) for (const i of this.cells.get(key(cx, cy)) ?? []) seen.add(i);
    return [...seen].sort((a, b) => a - b);
  }

  /** The items under the point, topmost first. */
  at(p: { x: number; y: number }): T[] {
    const hits = this.candidates({ x: p.x, y: p.y, width: 0, height: 0 }).filter((i) =>
      containsPoint(this.items[i].box, p),
    );
    return hits.sort((a, b) => this.items[b].z - this.items[a].z || b - a).map((i) => this.items[i]);
  }

  /** The items the rectangle touches, in item order. */
  touching(rect: Box): T[] {
    return this.candidates(rect)
      .filter((i) => touches(this.items[i].box, rect))
      .map((i) => this.items[i]);
  }
}
