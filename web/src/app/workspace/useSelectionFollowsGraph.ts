// An edge that is gone (a dropped end, an undo, a reload) closes its panel: on
// screen at once, in the workspace store after.

import { useLayoutEffect } from "react";
import type { GraphSnapshot } from "../../store/graphStore";
import * as sel from "../../store/selection";
import type { WorkspaceStore } from "../../store/workspaceStore";

export function useSelectionFollowsGraph(workspace: WorkspaceStore, graph: GraphSnapshot): void {
  const { loading, edges } = graph;
  useLayoutEffect(() => {
    if (!loading) workspace.select((s) => sel.dropMissingEdge(s, edges));
  }, [workspace, loading, edges]);
}
