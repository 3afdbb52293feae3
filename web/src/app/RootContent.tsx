// Chooses what the page shows: a guest's workspace (or its connecting screen),
// the loading screen, the start screen, or the active tab's workspace; and the
// dialog of a pending close request.

import { useState } from "react";
import { GRAPH_FILE_FILTERS } from "../files/fileStem";
import { NewProjectDialog } from "../project/NewProjectDialog";
import { UnsavedChangesDialog } from "../project/UnsavedChangesDialog";
import { useSession } from "../session/SessionProvider";
import { SettingsProvider } from "../settings/SettingsProvider";
import { openDialog } from "../shell/shell";
import { nativeApi } from "../api/nativeApi";
import { StartScreen } from "../start/StartScreen";
import { useTabs } from "../tabs/TabsProvider";
import { App } from "./App";
import { useGuestSettings } from "./guestSettings";
import { useCloseRequest } from "./useCloseRequest";

async function openProject() {
  try {
    const path = await openDialog({ multiple: false, directory: false, filters: GRAPH_FILE_FILTERS });
    if (typeof path === "string") await nativeApi.openPathAsTab(path);
  } catch (err) {
    console.error("Open project failed:", err);
  }
}

export function RootContent() {
  const { session, guest } = useSession();
  const { loading, activeTab, createTab } = useTabs();
  const closing = useCloseRequest();
  const [newProject, setNewProject] = useState(false);
  const guestSettings = useGuestSettings(guest?.base ?? null, guest?.token ?? null);

  if (guest) {
    if (guestSettings.seed)
      return (
        <SettingsProvider key={"guest:" + guest.base} seed={guestSettings.seed}>
          <App guest={guest} />
        </SettingsProvider>
      );
    return (
      <div className="app-loading">
        Connecting to {session?.address ?? guest.base}…{guestSettings.error !== null && ` — ${guestSettings.error}`}
      </div>
    );
  }

  if (loading) return <div className="app-loading">Loading Tessarin…</div>;

  const dialog = closing.tab && (
    <UnsavedChangesDialog
      tab={closing.tab}
      busy={closing.busy}
      onSave={() => void closing.save()}
      onDiscard={() => void closing.discard()}
      onCancel={closing.cancel}
    />
  );

  if (!activeTab)
    return (
      <>
        <StartScreen onNewProject={() => setNewProject(true)} onOpenProject={() => void openProject()} />
        {newProject && (
          <NewProjectDialog
            onCancel={() => setNewProject(false)}
            onCreate={(name, presetId) => {
              setNewProject(false);
              // A failure is not shown here; it reaches the unhandled-rejection report.
              void createTab(name, presetId);
            }}
          />
        )}
        {dialog}
      </>
    );

  return (
    <>
      <SettingsProvider key={activeTab.id}>
        <App key={activeTab.id} />
      </SettingsProvider>
      {dialog}
    </>
  );
}
