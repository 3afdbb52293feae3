// A workspace's stores over an in-memory graph, loaded, and the context that hands
// them to the components under test.

import type { ReactNode } from "react";
import { GraphStore } from "../store/graphStore";
import { WorkspaceContext, type WorkspaceHandles } from "../store/WorkspaceContext";
import { WorkspaceStore } from "../store/workspaceStore";
import type { MemoryGraph } from "./memoryGraphApi";

export async function workspaceHandles(
  graph: MemoryGraph,
  mode: Partial<Pick<WorkspaceHandles, "readOnly" | "guest" | "inSession">> = {},
): Promise<WorkspaceHandles> {
  const store = new GraphStore(graph.api, mode.guest ?? false);
  await store.start();
  return { graph: store, workspace: new WorkspaceStore(), readOnly: false, guest: false, inSession: false, ...mode };
}

export function InWorkspace({ handles, children }: { handles: WorkspaceHandles; children: ReactNode }) {
  return <WorkspaceContext.Provider value={handles}>{children}</WorkspaceContext.Provider>;
}
