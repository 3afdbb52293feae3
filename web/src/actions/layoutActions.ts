// Auto layout of the whole graph as one undo step: undo and redo write the
// remembered positions back without laying out again. The layout runs off the
// window's thread and can be cancelled; a cancelled run changes nothing.

import type { NodePosition } from "../api/types";
import { layeredLayout, type LayoutDirection } from "../layout/layeredLayout";
import { layoutRuns, type LayoutRuns } from "../layout/layoutRuns";
import { avoidLockedRegions } from "../layout/lockedRegions";
import type { ActionContext } from "./actionContext";

export async function handleAutoLayout(
  ctx: ActionContext,
  direction: LayoutDirection,
  lockedRegionIds: ReadonlySet<string>,
  runs: LayoutRuns = layoutRuns,
): Promise<void> {
  const { store, view } = ctx;
  const { nodes, edges } = store.getSnapshot();
  if (nodes.length === 0) return;
  const laid = await runs.run(nodes.length, (run) => layeredLayout(nodes, edges, direction, run));
  if (!laid) return;
  // The map as it is now: cards moved meanwhile are remembered where they are, cards deleted meanwhile are left out.
  const { nodes: current, regions } = store.getSnapshot();
  const byId = new Map(current.map((n) => [n.id, n]));
  const present = laid.filter((p) => byId.has(p.id));
  if (present.length === 0) return;
  const before = present.map((p) => {
    const n = byId.get(p.id)!;
    return { id: n.id, x: n.x, y: n.y };
  });
  const after = avoidLockedRegions(
    current,
    present,
    regions.filter((r) => lockedRegionIds.has(r.id)),
  );
  const apply = async (positions: NodePosition[]) => {
    await store.updatePositions(positions);
    view.fitView();
  };
  await apply(after);
  ctx.history.push({ undo: () => apply(before), redo: () => apply(after) });
}
