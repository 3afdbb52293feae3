// Chooses what the page shows: a guest's workspace (or its connecting screen),
// the loading screen, the start screen, or the active tab's workspace; and the
// dialog of a pending close request.

import { useState } from "react";
import { NewProjectDialog } from "../project/NewProjectDialog";
import { openProject } from "../project/saveProject";
import { UnsavedChangesDialog } from "../project/UnsavedChangesDialog";
import { useQuitGuard } from "../project/useQuitGuard";
import { useSession } from "../session/SessionProvider";
import { SettingsProvider } from "../settings/SettingsProvider";
import { StartScreen } from "../start/StartScreen";
import { useTabs } from "../tabs/TabsProvider";
import { App } from "./App";
import { useGuestSettings } from "./guestSettings";
import { useCloseRequest } from "./useCloseRequest";

export function RootContent() {
  const { session, guest, leaveSession } = useSession();
  const tabsValue = useTabs();
  const { loading, activeTab, createTab } = tabsValue;
  const closing = useCloseRequest();
  const quit = useQuitGuard(tabsValue);
  const [newProject, setNewProject] = useState(false);
  const guestSettings = useGuestSettings(guest?.base ?? null, guest?.token ?? null, guest?.subscribeChanges ?? null);

  if (guest) {
    if (guestSettings.seed)
      return (
        <SettingsProvider key={"guest:" + guest.base} seed={guestSettings.seed}>
          <App guest={guest} />
        </SettingsProvider>
      );
    return (
      <div className="app-loading app-loading--connecting">
        <span className="app-loading__text">
          Connecting to {session?.address ?? guest.base}…{guestSettings.error !== null && ` — ${guestSettings.error}`}
        </span>
        <button type="button" className="btn btn--sm app-loading__leave" onClick={() => void leaveSession()}>
          Leave
        </button>
      </div>
    );
  }

  if (loading) return <div className="app-loading">Loading Tessarin…</div>;

  // While a quit asks its questions, a pending close request waits behind it.
  let dialog = null;
  if (quit.quitQueue) {
    if (quit.quitTab)
      dialog = (
        <UnsavedChangesDialog
          tab={quit.quitTab}
          quitting
          progress={{ index: quit.quitIndex, total: quit.quitQueue.length }}
          busy={quit.quitBusy}
          onSave={() => void quit.handleQuitSave()}
          onDiscard={quit.handleQuitDiscard}
          onCancel={quit.handleQuitCancel}
        />
      );
  } else if (closing.tab)
    dialog = (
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
