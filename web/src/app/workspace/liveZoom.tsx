// The status bar with the canvas's zoom, which changes on every frame of a wheel
// zoom: only this bar reads it from the workspace store, so only it redraws.

import { StatusBar, type StatusBarProps } from "../../bars/StatusBar";
import { useWorkspaceSlice } from "../../store/WorkspaceContext";
import type { WorkspaceStore } from "../../store/workspaceStore";

export function LiveStatusBar({ workspace, ...rest }: Omit<StatusBarProps, "zoom"> & { workspace: WorkspaceStore }) {
  return <StatusBar {...rest} zoom={useWorkspaceSlice(workspace, (s) => s.zoom)} />;
}
