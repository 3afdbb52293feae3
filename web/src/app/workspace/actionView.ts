// The view changes the item actions ask for, as transitions of the workspace's
// selection and its scroll request.

import type { ActionView, ItemKind } from "../../actions/actionContext";
import type { TesEdge, TesNode, TesRegion } from "../../api/types";
import type { Point } from "../../util/positions";
import * as sel from "../../store/selection";

type Update = (change: (s: sel.SelectionState) => sel.SelectionState) => void;

const SELECTED: Record<ItemKind, keyof Omit<sel.SelectionState, "panel">> = {
  node: "selectedNodeId",
  edge: "selectedEdgeId",
  region: "selectedRegionId",
};

/** The open panel with the given record when it shows that item, else the panel as it is. */
export function refreshPanel(s: sel.SelectionState, kind: ItemKind, item: { id: string }): sel.SelectionState {
  const p = s.panel;
  if (kind === "node" && p.kind === "editNode" && p.node.id === item.id)
    return { ...s, panel: { kind: "editNode", node: item as TesNode } };
  if (kind === "edge" && p.kind === "editEdge" && p.edge.id === item.id)
    return { ...s, panel: { kind: "editEdge", edge: item as TesEdge } };
  if (kind === "region" && p.kind === "editRegion" && p.region.id === item.id)
    return { ...s, panel: { kind: "editRegion", region: item as TesRegion } };
  return s;
}

export function clearSelection(s: sel.SelectionState, kinds: readonly ItemKind[]): sel.SelectionState {
  const next: sel.SelectionState = { ...s, panel: sel.NO_PANEL };
  for (const k of kinds) next[SELECTED[k]] = null;
  return next;
}

export interface ViewHands {
  scrollTo: (p: Point) => void;
  fitView: () => void;
}

export function actionView(update: Update, hands: ViewHands): ActionView {
  return {
    showNode: (node) => update((s) => sel.selectNode(s, node)),
    showEdge: (edge) => update((s) => sel.selectEdge(s, edge)),
    showRegion: (region) => update((s) => sel.selectRegion(s, region)),
    clearEdge: () => update((s) => clearSelection(s, ["edge"])),
    refresh: (kind, item) => update((s) => refreshPanel(s, kind, item)),
    clearSelection: (kinds) => update((s) => clearSelection(s, kinds)),
    scrollTo: (x, y) => hands.scrollTo({ x, y }),
    fitView: hands.fitView,
  };
}
