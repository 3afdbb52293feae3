// Auto layout of the whole graph as one undo step: undo and redo write the
// remembered positions back without laying out again.

import type { NodePosition } from "../api/types";
import { layeredLayout, type LayoutDirection } from "../layout/layeredLayout";
import { avoidLockedRegions } from "../layout/lockedRegions";
import type { ActionContext } from "./actionContext";

export async function handleAutoLayout(
  ctx: ActionContext,
  direction: LayoutDirection,
  lockedRegionIds: ReadonlySet<string>,
): Promise<void> {
  const { store, view } = ctx;
  const { nodes, edges, regions } = store.getSnapshot();
  if (nodes.length === 0) return;
  const before = nodes.map((n) => ({ id: n.id, x: n.x, y: n.y }));
  const laid = await layeredLayout(nodes, edges, direction);
  const after = avoidLockedRegions(
    nodes,
    laid,
    regions.filter((r) => lockedRegionIds.has(r.id)),
  );
  const apply = async (positions: NodePosition[]) => {
    await store.updatePositions(positions);
    view.fitView();
  };
  await apply(after);
  ctx.history.push({ undo: () => apply(before), redo: () => apply(after) });
}
