// The Graph Settings dialog: its tabs, the run wrapper through which the preset and
// field tabs send their commands, and the error line those commands leave.

import { useCallback, useRef, useState, type ReactNode } from "react";
import type { GraphSettings } from "../../api/types";
import { ModalDialog } from "../../modal/ModalDialog";
import { useSettings, type WorkspaceSettings } from "../SettingsProvider";
import { ApiTab } from "./ApiTab";
import { DisplayTab } from "./DisplayTab";
import { EdgeFieldsTab } from "./EdgeFieldsTab";
import { errorText } from "./fieldTypes";
import { NodeFieldsTab } from "./NodeFieldsTab";
import { PresetsTab } from "./PresetsTab";
import { ShortcutsTab } from "./ShortcutsTab";
import type { SettingsTab } from "../../store/workspaceStore";

export type { SettingsTab };

const TABS: { id: SettingsTab; label: string; local: boolean }[] = [
  { id: "presets", label: "Presets", local: true },
  { id: "fields", label: "Node Fields", local: true },
  { id: "edge_fields", label: "Edge Fields", local: true },
  { id: "display", label: "Display", local: false },
  { id: "api", label: "API", local: false },
  { id: "shortcuts", label: "Shortcuts", local: false },
];

/** The project's own settings; a guest's settings come from the host and carry no preset list. */
function localSettings(settings: WorkspaceSettings): GraphSettings | null {
  return "presets" in settings ? settings : null;
}

export interface GraphSettingsDialogProps {
  nodeCount: number;
  onClose: () => void;
  initialTab?: SettingsTab;
}

export function GraphSettingsDialog({ nodeCount, onClose, initialTab = "presets" }: GraphSettingsDialogProps) {
  const { settings, refreshSettings } = useSettings();
  const local = settings ? localSettings(settings) : null;
  // Presets and fields would change this machine's project, not the host's graph: a guest gets
  // only the tabs that concern this machine.
  const tabs = TABS.filter((t) => local || !t.local);
  const [requested, setTab] = useState<SettingsTab>(initialTab);
  const tab = tabs.some((t) => t.id === requested) ? requested : "display";
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const body = useRef<HTMLDivElement>(null);

  const run = useCallback(
    async (command: () => Promise<unknown>) => {
      setBusy(true);
      setError(null);
      try {
        await command();
        await refreshSettings();
      } catch (err) {
        setError(errorText(err));
      } finally {
        setBusy(false);
      }
    },
    [refreshSettings],
  );

  if (!settings) return null;

  const choose = (id: SettingsTab) => {
    setTab(id);
    setError(null);
    if (body.current) body.current.scrollTop = 0;
  };

  let content: ReactNode;
  const props = local && { settings: local, nodeCount, busy, run };
  if (tab === "presets" && props) content = <PresetsTab {...props} />;
  else if (tab === "fields" && props) content = <NodeFieldsTab {...props} />;
  else if (tab === "edge_fields" && props) content = <EdgeFieldsTab {...props} />;
  else if (tab === "api") content = <ApiTab />;
  else if (tab === "shortcuts") content = <ShortcutsTab />;
  else content = <DisplayTab />;

  return (
    <ModalDialog title="Graph Settings" onClose={onClose}>
      <div className="modal-tabs" role="tablist">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={t.id === tab}
            className={"modal-tab" + (t.id === tab ? " modal-tab--active" : "")}
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {error !== null && <div className="modal-error">{error}</div>}
      <div className="modal-body settings-body" ref={body}>
        {content}
      </div>
    </ModalDialog>
  );
}
