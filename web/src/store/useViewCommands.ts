// A component carries out the workspace's view commands it has handlers for while it is on screen.

import { useEffect } from "react";
import { useLatest } from "../util/useLatest";
import type { ViewCommand, ViewCommands } from "./workspaceStore";

/** Carries out the workspace's view commands the handlers know while the component is on screen. */
export function useViewCommands(
  commands: ViewCommands | undefined,
  handlers: Partial<Record<ViewCommand, () => void>>,
): void {
  const latest = useLatest(handlers);
  useEffect(() => commands?.onViewCommand((command) => latest.current[command]?.()), [commands, latest]);
}
