// What the preset and field tabs of the Graph Settings dialog get from the dialog.

import type { GraphSettings } from "../../api/types";

/** What the preset and field tabs get from the frame. */
export interface TabProps {
  settings: GraphSettings;
  nodeCount: number;
  busy: boolean;
  /** Runs one command, then reloads the settings; never rejects. */
  run: (command: () => Promise<unknown>) => Promise<void>;
}
