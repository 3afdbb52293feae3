// One workspace: the graph store, undo history and timers of the active tab (or
// of the host's graph for a guest), and the workspace store that ties its bars,
// side bar, canvas, panels and dialogs together. Mounted under a key, so every tab
// and every session gets a fresh one.

import { useEffect, useMemo, useState } from "react";
import type { ActionContext } from "../actions/actionContext";
import { localGraphApi } from "../api/graphApi";
import { BookmarkBar } from "../bars/BookmarkBar";
import { MenuBar } from "../bars/MenuBar";
import { displayLabel } from "../canvas/nodeHelpers";
import { useClipboard } from "../clipboard/useClipboard";
import { TimelineIcon } from "../icons/icons";
import { ToastView, useToast } from "../modal/useToast";
import { PresenceBadges } from "../presence/PresenceBadges";
import { presenceUrl } from "../presence/peers";
import { PresenceProvider } from "../presence/PresenceProvider";
import { PresenceToasts } from "../presence/PresenceToasts";
import { useBookmarks } from "../project/bookmarks";
import { SessionBanner } from "../session/SessionBanner";
import { useSession, type GuestEndpoints } from "../session/SessionProvider";
import { useGuestLiveness } from "../session/useGuestLiveness";
import { useSettings } from "../settings/SettingsProvider";
import { Sidebar } from "../sidebar/Sidebar";
import { useGraphStore } from "../store/useGraphStore";
import { useHistory } from "../store/useHistory";
import { WorkspaceContext, useWorkspaceSlice, type WorkspaceHandles } from "../store/WorkspaceContext";
import { WorkspaceStore } from "../store/workspaceStore";
import { LayoutProgress } from "../layout/LayoutProgress";
import { TabBar } from "../tabs/TabBar";
import { useTabs } from "../tabs/TabsProvider";
import { TimelinePanel } from "../timeline/TimelinePanel";
import { TraceBanner } from "../trace/TraceBanner";
import { nativeTrace, pageTrace, useTrace } from "../trace/useTrace";
import { CanvasArea } from "./CanvasArea";
import { useGraphNotes } from "./sync/useGraphNotes";
import { useWorkspaceSync } from "./useWorkspaceSync";
import { actionView } from "./workspace/actionView";
import { statText } from "./workspace/itemSets";
import { LiveStatusBar } from "./workspace/liveZoom";
import { useSelectionFollowsGraph } from "./workspace/useSelectionFollowsGraph";
import { useWorkspaceCommands } from "./workspace/useWorkspaceCommands";
import { WorkspaceDialogs } from "./workspace/WorkspaceDialogs";
import { WorkspacePanels } from "./workspace/WorkspacePanels";

export interface AppProps {
  /** The host's endpoints, graph API and change stream of a guest workspace; none locally. */
  guest?: GuestEndpoints | null;
}

export function App({ guest = null }: AppProps) {
  const api = guest ? guest.graphApi : localGraphApi;
  const isGuest = guest !== null;
  const { session, leaveSession } = useSession();
  useGuestLiveness(guest);
  const readOnly = isGuest && session?.access === "read-only";
  const store = useGraphStore(api, isGuest);
  const history = useHistory();
  const { nodes, edges, regions } = store;
  const settings = useSettings();
  const { activeTab } = useTabs();
  const { toast, showToast } = useToast();
  const [workspace] = useState(() => new WorkspaceStore());
  useEffect(() => workspace.dispose, [workspace]);
  useSelectionFollowsGraph(workspace, store);
  const [currentSavePath, setCurrentSavePath] = useState<string | null>(activeTab?.savePath ?? null);

  const actions = useMemo<ActionContext>(
    () => ({
      store: store.store,
      history: { push: history.push, during: history.during },
      readOnly,
      edgeParamDefs: settings.activeEdgeParamDefs,
      view: actionView(workspace.select, { scrollTo: workspace.scrollTo, fitView: workspace.fitView }),
    }),
    [store.store, history.push, history.during, readOnly, settings.activeEdgeParamDefs, workspace],
  );
  // A change from outside (an import, a script, a guest) may bring other settings: read them again.
  const { markDirty } = useWorkspaceSync(store, {
    guest: isGuest,
    subscribeGuestChanges: guest?.subscribeChanges,
    onReloaded: settings.refreshSettings,
  });
  const bookmarks = useBookmarks(markDirty, workspace);
  // A guest's map is the host's, which no local tab holds: its trace runs in the page.
  const trace = useTrace(workspace, nodes, edges, isGuest ? pageTrace : nativeTrace);
  const traceSeed = trace.trace ? nodes.find((n) => n.id === trace.trace?.seedId) : undefined;
  const notes = useGraphNotes(markDirty);

  const selection = useWorkspaceSlice(workspace, (s) => s.selection);
  const canvasSelection = useWorkspaceSlice(workspace, (s) => s.canvas);
  const clipboard = useClipboard({
    graph: { nodes, edges, regions },
    sets: store.store.itemSets(),
    selection: { canvas: canvasSelection, ...selection },
    paste: { store: store.store, push: history.push },
  });
  const { menus, pickCreate, autoWire } = useWorkspaceCommands({
    workspace,
    graph: store,
    actions,
    history,
    clipboard,
    bookmarks,
    trace,
    save: { currentSavePath, setCurrentSavePath, showToast },
    guest: isGuest,
  });

  const handles = useMemo<WorkspaceHandles>(
    () => ({ graph: store.store, workspace, readOnly, guest: isGuest, inSession: session !== null }),
    [store.store, workspace, readOnly, isGuest, session],
  );
  const focusMode = useWorkspaceSlice(workspace, (s) => s.focusMode);
  const timelineShown = useWorkspaceSlice(workspace, (s) => s.timelineShown);

  let canvasArea;
  if (store.loading) canvasArea = <div className="app-loading">Loading Tessarin…</div>;
  else if (store.loadError !== null)
    canvasArea = <div className="app-loading app-loading--error">Failed to load graph data: {store.loadError}</div>;
  else canvasArea = <CanvasArea actions={actions} onToast={showToast} duplicate={clipboard.duplicate} />;

  // What the peers of a shared session see selected here.
  const { selectedNodeId, selectedEdgeId, selectedRegionId } = selection;
  const presenceSelection = useMemo(
    () => [
      ...new Set(
        [
          ...canvasSelection.nodeIds,
          ...canvasSelection.edgeIds,
          selectedNodeId,
          selectedEdgeId,
          selectedRegionId,
        ].filter((id): id is string => id !== null),
      ),
    ],
    [canvasSelection, selectedNodeId, selectedEdgeId, selectedRegionId],
  );
  const wsUrl = presenceUrl(session);

  return (
    <WorkspaceContext.Provider value={handles}>
      <PresenceProvider
        enabled={session !== null && wsUrl !== ""}
        wsUrl={wsUrl}
        name={session?.name || "User"}
        selection={presenceSelection}
      >
        <div className={focusMode ? "app app--focus" : "app"}>
          <Sidebar
            nodes={nodes}
            edges={edges}
            regions={regions}
            selectedNodeId={selectedNodeId}
            selectedRegionId={selectedRegionId}
            onSelectNode={workspace.goToNode}
            onSelectRegion={workspace.goToRegion}
            onHighlight={workspace.highlight}
            onScrollToNode={workspace.goToNode}
            viewCommands={workspace}
            graphNotes={notes.text}
            onNotesChange={notes.change}
          />
          <div className="app__main">
            <MenuBar
              menus={menus}
              quickActions={
                <button
                  type="button"
                  className="menubar__quick"
                  title="Toggle timeline"
                  onClick={workspace.toggleTimeline}
                >
                  <TimelineIcon size={12} />
                  {" Timeline"}
                </button>
              }
              stat={statText(nodes.length, regions.length, edges.length, history.undoCount)}
            />
            {!isGuest && <TabBar onNewTab={() => workspace.open("newProject", true)} />}
            <BookmarkBar
              bookmarks={bookmarks.bookmarks}
              onRestore={bookmarks.handleRestoreBookmark}
              onSave={bookmarks.handleSaveBookmark}
              onDelete={bookmarks.handleDeleteBookmark}
            />
            <div className="canvas-region">
              {canvasArea}
              <LayoutProgress />
              {trace.trace && traceSeed && (
                <TraceBanner
                  seedLabel={displayLabel(traceSeed)}
                  direction={trace.trace.direction}
                  reachedCount={trace.trace.reachedCount}
                  maxHop={trace.trace.maxHop}
                  setTraceDirection={trace.setTraceDirection}
                  clearTrace={trace.clearTrace}
                />
              )}
              {session && (
                <SessionBanner
                  session={session}
                  onLeave={() => void leaveSession()}
                  presence={
                    <PresenceBadges
                      meLabel={session.name}
                      onJumpTo={(peer) => workspace.scrollTo({ x: peer.x, y: peer.y })}
                    />
                  }
                />
              )}
            </div>
            {session && <PresenceToasts />}
            <LiveStatusBar
              nodeCount={nodes.length}
              edgeCount={edges.length}
              regionCount={regions.length}
              savePath={currentSavePath}
              undoCount={history.undoCount}
              workspace={workspace}
            />
            {timelineShown && <TimelinePanel nodes={nodes} onNavigateToNode={workspace.goToNode} />}
          </div>
          <WorkspacePanels actions={actions} autoWire={autoWire} />
          <WorkspaceDialogs actions={actions} onPickCreate={pickCreate} showToast={showToast} />
          <ToastView toast={toast} />
        </div>
      </PresenceProvider>
    </WorkspaceContext.Provider>
  );
}
