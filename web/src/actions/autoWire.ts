// Chaining the selected nodes with new edges, in picking order or along the
// last drag, as one undo step.

import type { TesEdge, TesNode } from "../api/types";
import { NODE_HALF_HEIGHT, NODE_HALF_WIDTH } from "../canvas/nodeHelpers";
import type { ActionContext } from "./actionContext";
import { defaultEdgeValues } from "./edgeActions";

export interface WireSelection {
  /** Node ids in the order they were added to a multiple selection. */
  pickOrder: readonly string[];
  /** The canvas selection's ids (regions among them are left out). */
  nodeIds: readonly string[];
  /** The latest selection drag, if any. */
  drag: { dx: number; dy: number } | null;
}

/** A drag shorter than this on both axes gives no direction. */
const DRAG_MIN = 4;

/** The nodes to chain, in chaining order. */
export function wireOrder(nodes: readonly TesNode[], s: WireSelection): TesNode[] {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const listed = (ids: readonly string[]) => ids.flatMap((id) => byId.get(id) ?? []);
  const picked = listed(s.pickOrder);
  if (picked.length >= 2) return picked;
  const chosen = listed(s.nodeIds);
  const drag = s.drag;
  if (drag && (Math.abs(drag.dx) > DRAG_MIN || Math.abs(drag.dy) > DRAG_MIN)) {
    const along = (n: TesNode) => (n.x + NODE_HALF_WIDTH) * drag.dx + (n.y + NODE_HALF_HEIGHT) * drag.dy;
    return chosen.sort((a, b) => along(a) - along(b));
  }
  return chosen.sort((a, b) => a.x - b.x || a.y - b.y);
}

/** Edges one after another; a refused one ends the chain, and the edges made stay without an undo step. */
export async function handleAutoWire(ctx: ActionContext, s: WireSelection): Promise<void> {
  if (ctx.readOnly) return;
  const { store } = ctx;
  const order = wireOrder(store.getSnapshot().nodes, s);
  if (order.length < 2) return;
  let made: TesEdge[] = [];
  for (let i = 1; i < order.length; i++) {
    made.push(
      await store.addEdge({
        sourceId: order[i - 1].id,
        targetId: order[i].id,
        sourceHandle: null,
        targetHandle: null,
        paramValues: defaultEdgeValues(ctx.edgeParamDefs),
      }),
    );
  }
  ctx.history.push({
    undo: async () => {
      for (const e of made) await store.deleteEdge(e.id);
    },
    redo: async () => {
      const back: TesEdge[] = [];
      for (const e of made) back.push(await store.restoreEdge(e));
      made = back;
    },
  });
}
