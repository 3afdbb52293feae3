// One workspace: the graph store, undo history and timers of the active tab (or
// of the host's graph for a guest), under the tab bar. Mounted under a key, so
// every tab and every session gets a fresh one.

import { useState } from "react";
import { localGraphApi, type GraphApi } from "../api/graphApi";
import { NewProjectDialog } from "../project/NewProjectDialog";
import { TabBar } from "../tabs/TabBar";
import { useTabs } from "../tabs/TabsProvider";
import { useGraphStore } from "../store/useGraphStore";
import { useHistory } from "../store/useHistory";
import { useWorkspaceSync } from "./useWorkspaceSync";

export interface AppProps {
  /** The host's graph API and change stream of a guest workspace; none locally. */
  guest?: { graphApi: GraphApi; subscribeChanges: (onChange: () => void) => () => void } | null;
}

export function App({ guest = null }: AppProps) {
  const store = useGraphStore(guest ? guest.graphApi : localGraphApi, guest !== null);
  useHistory();
  useWorkspaceSync(store, { guest: guest !== null, subscribeGuestChanges: guest?.subscribeChanges });
  const { createTab } = useTabs();
  const [newProject, setNewProject] = useState(false);

  let body;
  if (store.loading) body = <div className="app-loading">Loading Tessarin…</div>;
  else if (store.loadError !== null)
    body = <div className="app-loading app-loading--error">Failed to load graph data: {store.loadError}</div>;
  else body = <main className="app__canvas" />;

  return (
    <div className="app">
      {!guest && <TabBar onNewTab={() => setNewProject(true)} />}
      {body}
      {newProject && (
        <NewProjectDialog
          onCancel={() => setNewProject(false)}
          onCreate={(name, presetId) => {
            setNewProject(false);
            createTab(name, presetId).catch((err) => console.error("Failed to create project:", err));
          }}
        />
      )}
    </div>
  );
}
