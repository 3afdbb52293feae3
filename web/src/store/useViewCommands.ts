// A component carries out the workspace's view commands it has handlers for while it is on screen.

import { useEffect } from "react";
import { useLatest } from "../util/useLatest";
import type { ViewCommand, ViewCommandKind, ViewCommands } from "./workspaceStore";

export type ViewCommandHandlers = {
  [K in ViewCommandKind]?: (command: Extract<ViewCommand, { kind: K }>) => void;
};

/** Carries out the workspace's view commands the handlers know while the component is on screen. */
export function useViewCommands(commands: ViewCommands | undefined, handlers: ViewCommandHandlers): void {
  const latest = useLatest(handlers);
  useEffect(
    () =>
      commands?.onViewCommand((command) => {
        const run = latest.current[command.kind] as ((c: ViewCommand) => void) | undefined;
        run?.(command);
      }),
    [commands, latest],
  );
}
