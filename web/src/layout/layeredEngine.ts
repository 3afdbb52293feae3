// A layered drawing of a directed graph of equal boxes, built for maps of many
// thousand cards: cycles are broken by reversing the edges a depth-first search
// finds going back, ranks start from the longest path and are tightened toward the
// shortest total edge length, edges that span ranks pass through points of their
// own, orders come from barycenter sweeps keeping the one with the fewest
// crossings, and each rank's coordinates follow its neighbours in the rank before
// (weighted least squares under the separation rules). Plain numbers and typed
// arrays only, so that it runs the same in a worker and in a test.

export type LayeredDirection = "TB" | "LR";

export interface LayeredGraph {
  /** Nodes are 0 … count − 1. */
  count: number;
  /** Edge i goes from sources[i] to targets[i]. */
  sources: Int32Array;
  targets: Int32Array;
  direction: LayeredDirection;
}

export interface LayeredSizes {
  width: number;
  height: number;
  nodeSep: number;
  rankSep: number;
  edgeSep: number;
}

export const LAYERED_SIZES: LayeredSizes = { width: 200, height: 80, nodeSep: 60, rankSep: 100, edgeSep: 20 };

/** Told the share of the work done so far, from 0 to 1. */
export type Progress = (done: number) => void;

const ORDER_SWEEPS_WITHOUT_GAIN = 4;
const ORDER_SWEEPS_MAX = 24;
const RANK_PASSES = 8;
const PLACE_PASSES = 8;
// Points of long edges pull harder than cards, so that long edges run straight.
const DUMMY_WEIGHT = 4;

/** The centre of every node's box, as x0, y0, x1, y1 …; the drawing's bounding box starts at (0, 0). */
export function layeredCentres(
  graph: LayeredGraph,
  sizes: LayeredSizes = LAYERED_SIZES,
  progress: Progress = () => {},
): Float64Array {
  const n = graph.count;
  const out = new Float64Array(2 * n);
  if (n === 0) return out;
  const [from, to, weight] = acyclicEdges(graph);
  progress(0.05);
  const rank = assignRanks(n, from, to, weight);
  progress(0.15);
  const layered = splitLongEdges(n, rank, from, to);
  const layers = orderLayers(layered, (share) => progress(0.15 + 0.6 * share));
  progress(0.75);
  const across = placeAcross(layered, layers, graph.direction, sizes);
  progress(0.95);

  const tb = graph.direction === "TB";
  const boxAcross = tb ? sizes.width : sizes.height;
  const boxAlong = tb ? sizes.height : sizes.width;
  let least = Infinity;
  for (let v = 0; v < n; v++) least = Math.min(least, across[v]);
  for (let v = 0; v < n; v++) {
    const a = across[v] - least + boxAcross / 2;
    const r = layered.rank[v] * (boxAlong + sizes.rankSep) + boxAlong / 2;
    out[2 * v] = tb ? a : r;
    out[2 * v + 1] = tb ? r : a;
  }
  progress(1);
  return out;
}

type EdgeLists = [from: Int32Array, to: Int32Array, weight: Int32Array];

/** Compressed adjacency: the neighbours of v are list[start[v]] … list[start[v + 1] − 1]. */
interface Adjacency {
  start: Int32Array;
  list: Int32Array;
  /** The edge index behind each entry of list. */
  edge: Int32Array;
}

function adjacency(n: number, ends: Int32Array, others: Int32Array): Adjacency {
  const start = new Int32Array(n + 1);
  for (let i = 0; i < ends.length; i++) start[ends[i] + 1]++;
  for (let v = 0; v < n; v++) start[v + 1] += start[v];
  const fill = start.slice(0, n);
  const list = new Int32Array(ends.length);
  const edge = new Int32Array(ends.length);
  for (let i = 0; i < ends.length; i++) {
    const k = fill[ends[i]]++;
    list[k] = others[i];
    edge[k] = i;
  }
  return { start, list, edge };
}

/** Distinct edges without self-loops, back edges of a depth-first search reversed; a merged pair adds its weight. */
function acyclicEdges(graph: LayeredGraph): EdgeLists {
  const n = graph.count;
  const seen = new Set<number>();
  const s: number[] = [];
  const t: number[] = [];
  for (let i = 0; i < graph.sources.length; i++) {
    const a = graph.sources[i];
    const b = graph.targets[i];
    if (a === b || a < 0 || b < 0 || a >= n || b >= n) continue;
    const key = a * n + b;
    if (seen.has(key)) continue;
    seen.add(key);
    s.push(a);
    t.push(b);
  }
  const src = Int32Array.from(s);
  const dst = Int32Array.from(t);
  const out = adjacency(n, src, dst);
  // 0 unvisited, 1 on the search's path, 2 done.
  const state = new Uint8Array(n);
  const reversed = new Uint8Array(src.length);
  const stack = new Int32Array(n);
  const next = new Int32Array(n);
  for (let root = 0; root < n; root++) {
    if (state[root] !== 0) continue;
    let depth = 0;
    stack[0] = root;
    next[0] = out.start[root];
    state[root] = 1;
    while (depth >= 0) {
      const v = stack[depth];
      if (next[depth] < out.start[v + 1]) {
        const k = next[depth]++;
        const w = out.list[k];
        if (state[w] === 1) reversed[out.edge[k]] = 1;
        else if (state[w] === 0) {
          state[w] = 1;
          depth++;
          stack[depth] = w;
          next[depth] = out.start[w];
        }
      } else {
        state[v] = 2;
        depth--;
      }
    }
  }
  const merged = new Map<number, number>();
  const from: number[] = [];
  const to: number[] = [];
  const weight: number[] = [];
  for (let i = 0; i < src.length; i++) {
    const a = reversed[i] ? dst[i] : src[i];
    const b = reversed[i] ? src[i] : dst[i];
    const key = a * n + b;
    const at = merged.get(key);
    if (at !== undefined) weight[at]++;
    else {
      merged.set(key, from.length);
      from.push(a);
      to.push(b);
      weight.push(1);
    }
  }
  return [Int32Array.from(from), Int32Array.from(to), Int32Array.from(weight)];
}

/** Nodes in an order where every edge goes forward (the edges are acyclic). */
function topologicalOrder(n: number, to: Int32Array, out: Adjacency): Int32Array {
  const indegree = new Int32Array(n);
  for (let i = 0; i < to.length; i++) indegree[to[i]]++;
  const order = new Int32Array(n);
  let head = 0;
  let tail = 0;
  for (let v = 0; v < n; v++) if (indegree[v] === 0) order[tail++] = v;
  while (head < tail) {
    const v = order[head++];
    for (let k = out.start[v]; k < out.start[v + 1]; k++)
      if (--indegree[out.list[k]] === 0) order[tail++] = out.list[k];
  }
  return order;
}

/**
 * Ranks 0 … R − 1, every edge going at least one rank down: each node first sits just above its
 * nearest successor (longest path from the sinks), then single nodes move within the room their
 * neighbours leave toward the side with the heavier edges, which shortens the total edge length.
 * Ranks that hold no node are closed up.
 */
function assignRanks(n: number, from: Int32Array, to: Int32Array, weight: Int32Array): Int32Array {
  const out = adjacency(n, from, to);
  const inc = adjacency(n, to, from);
  const order = topologicalOrder(n, to, out);
  const rank = new Int32Array(n);
  for (let i = n - 1; i >= 0; i--) {
    const v = order[i];
    if (out.start[v] === out.start[v + 1]) continue;
    let r = Infinity;
    for (let k = out.start[v]; k < out.start[v + 1]; k++) r = Math.min(r, rank[out.list[k]] - 1);
    rank[v] = r;
  }
  for (let pass = 0; pass < RANK_PASSES; pass++) {
    let moved = false;
    for (let i = 0; i < n; i++) {
      const v = pass % 2 === 0 ? order[i] : order[n - 1 - i];
      let lo = -Infinity;
      let hi = Infinity;
      let pull = 0;
      for (let k = inc.start[v]; k < inc.start[v + 1]; k++) {
        lo = Math.max(lo, rank[inc.list[k]] + 1);
        pull += weight[inc.edge[k]];
      }
      for (let k = out.start[v]; k < out.start[v + 1]; k++) {
        hi = Math.min(hi, rank[out.list[k]] - 1);
        pull -= weight[out.edge[k]];
      }
      // More weight above pulls the node up to its predecessors, more below down to its successors.
      const want = pull > 0 ? lo : pull < 0 ? hi : rank[v];
      if (Number.isFinite(want) && want !== rank[v]) {
        rank[v] = want;
        moved = true;
      }
    }
    if (!moved) break;
  }
  const used = [...new Set(rank)].sort((a, b) => a - b);
  const dense = new Map(used.map((r, i) => [r, i]));
  for (let v = 0; v < n; v++) rank[v] = dense.get(rank[v])!;
  return rank;
}

interface Layered {
  /** Real nodes first, then the points of long edges. */
  total: number;
  real: number;
  rank: Int32Array;
  /** Edges between neighbouring ranks, upper end first. */
  up: Int32Array;
  down: Int32Array;
  ranks: number;
}

function splitLongEdges(n: number, rank: Int32Array, from: Int32Array, to: Int32Array): Layered {
  let extra = 0;
  for (let i = 0; i < from.length; i++) extra += rank[to[i]] - rank[from[i]] - 1;
  const total = n + extra;
  const allRanks = new Int32Array(total);
  allRanks.set(rank);
  const up = new Int32Array(from.length + extra);
  const down = new Int32Array(from.length + extra);
  let next = n;
  let e = 0;
  for (let i = 0; i < from.length; i++) {
    let last = from[i];
    for (let r = rank[from[i]] + 1; r < rank[to[i]]; r++) {
      allRanks[next] = r;
      up[e] = last;
      down[e++] = next;
      last = next++;
    }
    up[e] = last;
    down[e++] = to[i];
  }
  let ranks = 0;
  for (let v = 0; v < n; v++) ranks = Math.max(ranks, rank[v] + 1);
  return { total, real: n, rank: allRanks, up, down, ranks };
}

/** The nodes of each rank in drawing order. */
function orderLayers(g: Layered, progress: Progress): Int32Array[] {
  const below = adjacency(g.total, g.up, g.down);
  const above = adjacency(g.total, g.down, g.up);
  const sizes = new Int32Array(g.ranks);
  for (let v = 0; v < g.total; v++) sizes[g.rank[v]]++;
  const layers = Array.from(sizes, (size) => new Int32Array(size));
  const pos = new Int32Array(g.total);

  // First order: a depth-first walk down from the real nodes in rank order, each node placed
  // at the end of its rank as it is first reached.
  const filled = new Int32Array(g.ranks);
  const visited = new Uint8Array(g.total);
  const roots = Array.from({ length: g.real }, (_, v) => v).sort((a, b) => g.rank[a] - g.rank[b] || a - b);
  const stack: number[] = [];
  for (const root of roots) {
    if (visited[root]) continue;
    stack.push(root);
    while (stack.length > 0) {
      const v = stack.pop()!;
      if (visited[v]) continue;
      visited[v] = 1;
      const r = g.rank[v];
      pos[v] = filled[r];
      layers[r][filled[r]++] = v;
      for (let k = below.start[v + 1] - 1; k >= below.start[v]; k--)
        if (!visited[below.list[k]]) stack.push(below.list[k]);
    }
  }

  let best = layers.map((l) => l.slice());
  let fewest = crossings(layers, below, pos);
  const bary = new Float64Array(g.total);
  let sinceGain = 0;
  for (let sweep = 0; sweep < ORDER_SWEEPS_MAX && sinceGain < ORDER_SWEEPS_WITHOUT_GAIN && fewest > 0; sweep++) {
    const downward = sweep % 2 === 0;
    const towardRight = sweep % 4 >= 2;
    const side = downward ? above : below;
    for (let step = 1; step < g.ranks; step++) {
      const layer = layers[downward ? step : g.ranks - 1 - step];
      sortByBarycenter(layer, side, pos, bary, towardRight);
    }
    const count = crossings(layers, below, pos);
    sinceGain++;
    if (count < fewest) {
      fewest = count;
      best = layers.map((l) => l.slice());
      sinceGain = 0;
    }
    progress((sweep + 1) / ORDER_SWEEPS_MAX);
  }
  for (const layer of best) for (let i = 0; i < layer.length; i++) pos[layer[i]] = i;
  return best;
}

/**
 * Sorts one rank by the mean position of each node's neighbours on the given side; nodes
 * without such neighbours keep their places. Ties keep the current order, or the reverse
 * when `towardRight`.
 */
function sortByBarycenter(
  layer: Int32Array,
  side: Adjacency,
  pos: Int32Array,
  bary: Float64Array,
  towardRight: boolean,
): void {
  const movable: number[] = [];
  const fixed: number[] = [];
  for (let i = 0; i < layer.length; i++) {
    const v = layer[i];
    const a = side.start[v];
    const b = side.start[v + 1];
    if (a === b) {
      fixed.push(i);
      continue;
    }
    let sum = 0;
    for (let k = a; k < b; k++) sum += pos[side.list[k]];
    bary[v] = sum / (b - a);
    movable.push(v);
  }
  movable.sort((x, y) => bary[x] - bary[y] || (towardRight ? pos[y] - pos[x] : pos[x] - pos[y]));
  const placed = new Int32Array(layer.length);
  let m = 0;
  let f = 0;
  for (let i = 0; i < layer.length; i++) {
    placed[i] = f < fixed.length && fixed[f] === i ? layer[fixed[f++]] : movable[m++];
  }
  for (let i = 0; i < layer.length; i++) {
    layer[i] = placed[i];
    pos[placed[i]] = i;
  }
}

/** Edge crossings between all neighbouring ranks, counted as inversions with a binary indexed tree. */
function crossings(layers: Int32Array[], below: Adjacency, pos: Int32Array): number {
  let total = 0;
  for (let r = 0; r + 1 < layers.length; r++) {
    const upper = layers[r];
    const lower = layers[r + 1];
    const tree = new Int32Array(lower.length + 1);
    let seenEdges = 0;
    for (let i = 0; i < upper.length; i++) {
      const v = upper[i];
      const a = below.start[v];
      const b = below.start[v + 1];
      const ends = Array.from(below.list.subarray(a, b), (w) => pos[w]).sort((x, y) => x - y);
      // Edges already counted whose lower end lies right of this one's cross it.
      for (const p of ends) {
        let le = 0;
        for (let k = p + 1; k > 0; k -= k & -k) le += tree[k];
        total += seenEdges - le;
      }
      for (const p of ends) {
        for (let k = p + 1; k <= lower.length; k += k & -k) tree[k]++;
        seenEdges++;
      }
    }
  }
  return total;
}

/**
 * The across coordinate of every node's centre. A rank's nodes keep their order and the gaps the
 * separation rules ask for; within that, each rank in turn comes as close as it can, in the
 * weighted least-squares sense, to the mean of its neighbours in the rank just placed, sweeping
 * down and up.
 */
function placeAcross(g: Layered, layers: Int32Array[], direction: LayeredDirection, sizes: LayeredSizes): Float64Array {
  const half = (direction === "TB" ? sizes.width : sizes.height) / 2;
  const x = new Float64Array(g.total);
  const gap = (a: number, b: number) => {
    const da = a >= g.real;
    const db = b >= g.real;
    return (
      (da ? 0 : half) +
      (db ? 0 : half) +
      ((da ? sizes.edgeSep : sizes.nodeSep) + (db ? sizes.edgeSep : sizes.nodeSep)) / 2
    );
  };
  for (const layer of layers) {
    let at = 0;
    for (let i = 0; i < layer.length; i++) {
      if (i > 0) at += gap(layer[i - 1], layer[i]);
      x[layer[i]] = at;
    }
  }
  const below = adjacency(g.total, g.up, g.down);
  const above = adjacency(g.total, g.down, g.up);
  for (let pass = 0; pass < PLACE_PASSES; pass++) {
    const downward = pass % 2 === 0;
    const side = downward ? above : below;
    for (let step = 1; step < layers.length; step++) {
      const layer = layers[downward ? step : layers.length - 1 - step];
      alignLayer(layer, side, x, gap, g.real);
    }
  }
  return x;
}

/** Pool-adjacent-violators over one rank: the closest positions to the wished ones that keep order and gaps. */
function alignLayer(
  layer: Int32Array,
  side: Adjacency,
  x: Float64Array,
  gap: (a: number, b: number) => number,
  real: number,
): void {
  const m = layer.length;
  if (m === 0) return;
  const offset = new Float64Array(m);
  for (let i = 1; i < m; i++) offset[i] = offset[i - 1] + gap(layer[i - 1], layer[i]);
  // Blocks of the pooled solution: their weight, weighted sum of wishes and first member.
  const blockWeight = new Float64Array(m);
  const blockSum = new Float64Array(m);
  const blockStart = new Int32Array(m);
  let blocks = 0;
  for (let i = 0; i < m; i++) {
    const v = layer[i];
    const a = side.start[v];
    const b = side.start[v + 1];
    let wish = x[v];
    if (b > a) {
      let sum = 0;
      for (let k = a; k < b; k++) sum += x[side.list[k]];
      wish = sum / (b - a);
    }
    const w = v >= real ? DUMMY_WEIGHT : 1;
    blockWeight[blocks] = w;
    blockSum[blocks] = w * (wish - offset[i]);
    blockStart[blocks] = i;
    blocks++;
    while (
      blocks > 1 &&
      blockSum[blocks - 2] / blockWeight[blocks - 2] > blockSum[blocks - 1] / blockWeight[blocks - 1]
    ) {
      blockWeight[blocks - 2] += blockWeight[blocks - 1];
      blockSum[blocks - 2] += blockSum[blocks - 1];
      blocks--;
    }
  }
  for (let b = 0; b < blocks; b++) {
    const end = b + 1 < blocks ? blockStart[b + 1] : m;
    const level = blockSum[b] / blockWeight[b];
    for (let i = blockStart[b]; i < end; i++) x[layer[i]] = level + offset[i];
  }
}
