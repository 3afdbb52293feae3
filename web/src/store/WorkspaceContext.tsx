// Hands one workspace's stores down to the components that read them: the graph
// store, the workspace store, and the workspace's mode (read-only, guest, in a
// shared session). Components read slices through the selectors below.

import { createContext, useContext, useSyncExternalStore } from "react";
import type { GraphSnapshot, GraphStore } from "./graphStore";
import type { ItemSets } from "./itemSets";
import type { WorkspaceState, WorkspaceStore } from "./workspaceStore";

export interface WorkspaceHandles {
  graph: GraphStore;
  workspace: WorkspaceStore;
  readOnly: boolean;
  guest: boolean;
  /** In a shared session, as host or guest. */
  inSession: boolean;
}

export const WorkspaceContext = createContext<WorkspaceHandles | null>(null);

export function useWorkspaceHandles(): WorkspaceHandles {
  const handles = useContext(WorkspaceContext);
  if (!handles) throw new Error("no workspace above this component");
  return handles;
}

/** The graph's lists and load state. */
export function useGraphSnapshot(): GraphSnapshot {
  const { graph } = useWorkspaceHandles();
  return useSyncExternalStore(graph.subscribe, graph.getSnapshot);
}

/** The pin, expand-pin, lock and minimise flags of the records as id sets. */
export function useItemSets(): ItemSets {
  const { graph } = useWorkspaceHandles();
  return useSyncExternalStore(graph.subscribe, graph.itemSets);
}

/** A slice of a workspace store's state; the selector must return a value the state holds (not a new one). */
export function useWorkspaceSlice<T>(workspace: WorkspaceStore, select: (state: WorkspaceState) => T): T {
  return useSyncExternalStore(workspace.subscribe, () => select(workspace.getState()));
}

/** A slice of the state of the workspace above. */
export function useWorkspaceState<T>(select: (state: WorkspaceState) => T): T {
  return useWorkspaceSlice(useWorkspaceHandles().workspace, select);
}
