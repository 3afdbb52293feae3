// One workspace: the graph store, undo history and timers of the active tab (or
// of the host's graph for a guest), and the state that ties its bars, side bar,
// canvas, panels and dialogs together. Mounted under a key, so every tab and
// every session gets a fresh one.

import type { Viewport } from "@xyflow/react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { ActionContext } from "../actions/actionContext";
import { handleAutoWire } from "../actions/autoWire";
import { handleAutoLayout } from "../actions/layoutActions";
import {
  handleAddLink,
  handleAddMedia,
  handleRemoveLink,
  handleRemoveMedia,
  handleReorderMedia,
} from "../actions/mediaActions";
import {
  handleCreateItem,
  handleDeleteMultiple,
  handleDeleteNode,
  handleQuickConnect,
  handleSaveNode,
} from "../actions/nodeEditActions";
import { handleDeleteEdge, handleFlipEdge, handleSaveEdge } from "../actions/edgeActions";
import {
  handleDeleteRegion,
  handleRegionAutoFit,
  handleSaveRegion,
  handleWrapSelectionInRegion,
} from "../actions/regionEditActions";
import { localGraphApi } from "../api/graphApi";
import { nativeApi } from "../api/nativeApi";
import type {
  AddLinkInput,
  AddMediaInput,
  BuildInfo,
  CreateNodeInput,
  TesNode,
  TesRegion,
  UpdateNodeInput,
} from "../api/types";
import { BookmarkBar } from "../bars/BookmarkBar";
import { useClipboard } from "../clipboard/useClipboard";
import type { KeyboardState } from "../keyboard/keyboardState";
import { keyRuns, useKeyboard } from "../keyboard/useKeyboard";
import { allowed, gateRuns, type ActionRuns } from "../intents/actionTable";
import { MenuBar } from "../bars/MenuBar";
import { exportCsv, exportDot, exportMermaid, exportPng, type ExportContext } from "../export/exportActions";
import { displayLabel } from "../canvas/nodeHelpers";
import { useBookmarks } from "../project/bookmarks";
import { NewProjectDialog } from "../project/NewProjectDialog";
import { openProject, saveProject, saveProjectAs, type SaveContext } from "../project/saveProject";
import { useSession, type GuestEndpoints } from "../session/SessionProvider";
import { useGuestLiveness } from "../session/useGuestLiveness";
import { HostSessionDialog } from "../session/HostSessionDialog";
import { JoinSessionDialog } from "../session/JoinSessionDialog";
import { SessionBanner } from "../session/SessionBanner";
import { PresenceBadges } from "../presence/PresenceBadges";
import { presenceUrl } from "../presence/peers";
import { PresenceProvider } from "../presence/PresenceProvider";
import { PresenceToasts } from "../presence/PresenceToasts";
import { GraphSettingsDialog, type SettingsTab } from "../settings/dialog/GraphSettingsDialog";
import { useSettings } from "../settings/SettingsProvider";
import { Sidebar } from "../sidebar/Sidebar";
import { TabBar } from "../tabs/TabBar";
import { TraceBanner } from "../trace/TraceBanner";
import { nativeTrace, pageTrace, useTrace } from "../trace/useTrace";
import { useTabs } from "../tabs/TabsProvider";
import { useGraphStore } from "../store/useGraphStore";
import { useHistory } from "../store/useHistory";
import { useLatest } from "../util/useLatest";
import { useWorkspaceSync } from "./useWorkspaceSync";
import { useGraphNotes } from "./sync/useGraphNotes";
import { AboutDialog } from "./workspace/AboutDialog";
import { actionView } from "./workspace/actionView";
import {
  anythingSelected,
  keepsPickingOrder,
  nextRoutingMode,
  relatedNodeIds,
  statText,
  toggleExpand as expandToggle,
  type CanvasSelection,
  type ExpandOverrides,
} from "./workspace/itemSets";
import { closeActiveTab as closeActive } from "./workspace/closeActiveTab";
import { buildMenus } from "./workspace/menus";
import { pickerPosition, regionCreatePosition, viewCentre, type Point } from "../util/positions";
import { setRegionFlag, type RegionFlag } from "./workspace/regionFlags";
import * as sel from "../store/selection";
import { WorkspaceStore } from "../store/workspaceStore";
import { CanvasArea } from "./CanvasArea";
import { NodePanel } from "../panels/node/NodePanel";
import { ConnectionPanel } from "../panels/edge/ConnectionPanel";
import { RegionPanel } from "../panels/region/RegionPanel";
import { BulkEditPanel } from "../panels/bulk/BulkEditPanel";
import { bulkNodeIds } from "../panels/bulk/bulkEdit";
import { TimelinePanel } from "../timeline/TimelinePanel";
import { TimelineIcon } from "../icons/icons";
import { useFlash } from "./workspace/useFlash";
import { LiveStatusBar, useLiveZoom } from "./workspace/liveZoom";
import { ToastView, useToast } from "../modal/useToast";
import { CreateTypePicker } from "../quick/CreateTypePicker";
import { QuickConnectDialog } from "../quick/QuickConnectDialog";
import { QuickFindDialog } from "../quick/QuickFindDialog";
import { TextFieldMenu } from "../quick/TextFieldMenu";

export interface AppProps {
  /** The host's endpoints, graph API and change stream of a guest workspace; none locally. */
  guest?: GuestEndpoints | null;
}

export interface CreatePicker {
  screen: Point;
  canvas: Point;
  regionId: string | null;
}

export function App({ guest = null }: AppProps) {
  const api = guest ? guest.graphApi : localGraphApi;
  const isGuest = guest !== null;
  const { session, leaveSession, startHosting, joinSession } = useSession();
  useGuestLiveness(guest);
  const readOnly = isGuest && session?.access === "read-only";
  const store = useGraphStore(api, isGuest);
  const history = useHistory();
  const { nodes, edges, regions } = store;
  const settings = useSettings();
  const tabsValue = useTabs();
  const { tabs, activeTab, createTab, closeTabAsked } = tabsValue;
  const { toast, showToast } = useToast();
  const { flashingNodeId, flash } = useFlash();

  const [workspace] = useState(() => new WorkspaceStore());
  const setSelection = workspace.select;
  const storedSelection = useSyncExternalStore(workspace.subscribe, workspace.getSelection);
  // An edge that is gone (a dropped end, an undo, a reload) closes its panel: on screen at once, in the store after.
  const selection = store.loading ? storedSelection : sel.dropMissingEdge(storedSelection, store.edges);
  useEffect(() => {
    if (selection !== storedSelection) setSelection(selection);
  }, [selection, storedSelection, setSelection]);
  const [canvasSelection, setCanvasSelection] = useState<CanvasSelection>({ nodeIds: [], edgeIds: [] });
  const [pickOrder, setPickOrder] = useState<string[]>([]);
  const dragVector = useRef({ dx: 0, dy: 0 });
  // The pin and region flag sets are the records' flags, read through the graph store's selector.
  const sets = useSyncExternalStore(store.store.subscribe, store.store.itemSets);
  const [expandOverrides, setExpandOverrides] = useState<ExpandOverrides>(new Map());
  const [highlightedNodeIds, setHighlighted] = useState<ReadonlySet<string>>(new Set());
  const zoom = useLiveZoom();
  const [scrollToPos, setScrollToPos] = useState<Point | null>(null);
  const [focusMode, setFocusMode] = useState(false);
  const [timelineShown, setTimelineShown] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [settingsTab, setSettingsTab] = useState<SettingsTab | null>(null);
  const [buildInfo, setBuildInfo] = useState<BuildInfo | null>(null);
  const [newProjectOpen, setNewProjectOpen] = useState(false);
  const [hostOpen, setHostOpen] = useState(false);
  const [joinOpen, setJoinOpen] = useState(false);
  const [quickFindOpen, setQuickFindOpen] = useState(false);
  const [picker, setPicker] = useState<CreatePicker | null>(null);
  const [quickConnectId, setQuickConnectId] = useState<string | null>(null);
  const [currentSavePath, setCurrentSavePath] = useState<string | null>(activeTab?.savePath ?? null);
  /** Set by the paste action while it restores region flags, so they are not recorded twice. */
  const suppressHistory = useRef(false);
  /** The canvas's screen-to-canvas conversion of its own centre, once it is mounted. */
  const canvasCentre = useRef<(() => Point | null) | null>(null);

  const itemView = useMemo(
    () =>
      actionView(setSelection, {
        scrollTo: setScrollToPos,
        fitView: workspace.fitView,
        // A deleted region's flags went with its record.
        forgetRegion: () => {},
      }),
    [setSelection, workspace],
  );
  const actions = useMemo<ActionContext>(
    () => ({
      store: store.store,
      history: { push: history.push },
      readOnly,
      edgeParamDefs: settings.activeEdgeParamDefs,
      view: itemView,
    }),
    [store.store, history.push, readOnly, settings.activeEdgeParamDefs, itemView],
  );

  const sync = useWorkspaceSync(store, {
    guest: isGuest,
    subscribeGuestChanges: guest?.subscribeChanges,
  });
  const { markDirty } = sync;
  const viewportRef = useRef<Viewport | null>(null);
  const bookmarks = useBookmarks(markDirty, () => viewportRef.current ?? { x: 0, y: 0, zoom: 1 });
  // A guest's map is the host's, which no local tab holds: its trace runs in the page.
  const trace = useTrace(nodes, edges, () => setHighlighted(new Set()), isGuest ? pageTrace : nativeTrace);
  const traceSeed = trace.trace ? nodes.find((n) => n.id === trace.trace?.seedId) : undefined;

  // Build info is the local side's, also in a guest workspace.
  useEffect(() => {
    let live = true;
    nativeApi.getBuildInfo().then(
      (info) => live && setBuildInfo(info),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  const notes = useGraphNotes(markDirty);

  const centre = () => viewCentre(nodes, canvasCentre.current?.() ?? null);
  const addNode = () => setSelection((s) => sel.createNodeAt(s, centre(), readOnly));
  const addItem = (kind: string) => void handleCreateItem(actions, kind, centre());
  const addRegion = () => setSelection((s) => sel.createRegionAt(s, regionCreatePosition(nodes), readOnly, "menu"));
  const openCreatePicker = () => {
    setPicker({ screen: { x: window.innerWidth / 2, y: window.innerHeight / 2 }, canvas: centre(), regionId: null });
  };
  const pickCreate = (kind: string) => {
    if (!picker) return;
    setPicker(null);
    const at = pickerPosition(picker.canvas, picker.regionId);
    if (kind === "standard") setSelection((s) => sel.createNodeAt(s, at, readOnly));
    else void handleCreateItem(actions, kind, at);
  };

  const navigateToNode = (node: TesNode) => {
    setSelection((s) => sel.navigateToNode(s, node));
    setScrollToPos({ x: node.x, y: node.y });
    flash(node.id);
  };
  const navigateToRegion = (region: TesRegion) => {
    setSelection((s) => sel.navigateToRegion(s, region));
    setScrollToPos({ x: region.x + region.width / 2, y: region.y + region.height / 2 });
  };

  const onSelectionChange = (nodeIds: string[], edgeIds: string[]) => {
    setCanvasSelection((current) =>
      current.nodeIds.join() === nodeIds.join() && current.edgeIds.join() === edgeIds.join()
        ? current
        : { nodeIds, edgeIds },
    );
    if (!keepsPickingOrder(nodeIds.length, dragVector.current)) setPickOrder([]);
  };

  const togglePin = (nodeId: string, which: "pinnedNodeIds" | "pinnedExpandIds") => {
    const value = !sets[which].has(nodeId);
    const graph = store.store;
    const call =
      which === "pinnedNodeIds" ? graph.setNodePinned(nodeId, value) : graph.setNodeExpandPinned(nodeId, value);
    call.catch(() => {});
    markDirty();
  };

  const regionFlag = (flag: RegionFlag, regionId: string, value: boolean) => {
    const key = flag === "locked" ? "lockedRegionIds" : "minimizedRegionIds";
    setRegionFlag(
      {
        // The store changes the record and tells the graph API.
        api: store.store,
        current: () => store.store.itemSets()[key],
        apply: () => {},
        markDirty,
        push: history.push,
        suppressed: () => suppressHistory.current,
      },
      flag,
      regionId,
      value,
    );
  };

  const toggleExpand = () => {
    const targets =
      canvasSelection.nodeIds.length > 0
        ? canvasSelection.nodeIds
        : selection.selectedNodeId
          ? [selection.selectedNodeId]
          : [];
    const result = expandToggle(targets, expandOverrides, sets.pinnedExpandIds, settings.expandNodesByDefault);
    if (result.flipDefault) {
      setExpandOverrides(new Map());
      void settings.setExpandNodesByDefault(!settings.expandNodesByDefault);
    } else setExpandOverrides(result.overrides);
  };
  const findRelated = (nodeId: string) => setHighlighted(relatedNodeIds(nodeId, edges));

  // A guest's Save would write and rename the local active tab, not the graph on screen: the table keeps it from guests.
  const saveContext = (): SaveContext => ({
    activeTab,
    currentSavePath,
    tabs: tabsValue,
    setCurrentSavePath,
    showToast,
  });
  const triggerSave = () => void saveProject(saveContext());
  const openSaveAs = () => void saveProjectAs(saveContext());
  const handleOpenProject = () => void openProject(showToast);
  const exporting = (run: (ctx: ExportContext) => Promise<void>) => () =>
    void run({ nodes, edges, paramDefs: settings.activeParamDefs, tabName: activeTab?.name ?? null, showToast });

  const openNewTab = () => setNewProjectOpen(true);
  const closeActiveTab = () => void closeActive(tabs, activeTab, closeTabAsked);
  const cycleRoutingMode = () => void settings.setEdgeRoutingMode(nextRoutingMode(settings.edgeRoutingMode));
  const report = (what: string) => (err: unknown) => console.error(what, err);
  const undo = () => void history.undo();
  const redo = () => void history.redo();
  const quickConnectSource = quickConnectId === null ? undefined : nodes.find((n) => n.id === quickConnectId);
  const confirmQuickConnect = (title: string) => {
    if (quickConnectId === null) return;
    setQuickConnectId(null);
    void handleQuickConnect(actions, quickConnectId, title).catch(report("Quick connect failed"));
  };

  // An edge that is gone (a dropped end, an undo, a reload) closes its panel.
  const panel = selection.panel;
  // The region panel counts members by the rectangle the store holds, after a drag or resize too.
  const liveRegion = (region: TesRegion) => regions.find((r) => r.id === region.id) ?? region;
  const bulkIds = panel.kind === "none" ? bulkNodeIds(nodes, pickOrder, canvasSelection.nodeIds) : null;
  // The node panel's actions; the media edits and on-card flags go straight to the store.
  const nodePanelActions = {
    onSave: (input: CreateNodeInput | UpdateNodeInput) => handleSaveNode(actions, input),
    onDelete: (id: string) => handleDeleteNode(actions, id),
    onAddLink: (input: AddLinkInput) => handleAddLink(actions, input),
    onRemoveLink: (linkId: string, nodeId: string) => handleRemoveLink(actions, linkId, nodeId),
    onAddMedia: (input: AddMediaInput) => handleAddMedia(actions, input),
    onReorderMedia: (nodeId: string, mediaId: string, direction: "up" | "down") =>
      handleReorderMedia(actions, nodeId, mediaId, direction),
    onRemoveMedia: (mediaId: string, nodeId: string) => handleRemoveMedia(actions, mediaId, nodeId),
    onUpdateMedia: readOnly ? undefined : store.store.updateMedia,
    onUpdateMediaShowOnCard: readOnly ? undefined : store.store.updateMediaShowOnCard,
  };

  const selected = { canvas: canvasSelection, ...selection };
  const deleteMultiple = (nodeIds: string[], edgeIds: string[]) =>
    void handleDeleteMultiple(actions, nodeIds, edgeIds).catch(report("Delete failed"));
  const deleteRegion = (id: string) => void handleDeleteRegion(actions, id).catch(report("Delete failed"));
  const wrapInRegion = () => {
    const one = selection.selectedNodeId;
    const ids = canvasSelection.nodeIds.length > 0 ? canvasSelection.nodeIds : one ? [one] : [];
    void handleWrapSelectionInRegion(actions, ids).catch(report("Wrap failed"));
  };
  const autoWire = () =>
    void handleAutoWire(actions, { pickOrder, nodeIds: canvasSelection.nodeIds, drag: dragVector.current }).catch(
      report("Auto-wire failed"),
    );
  const clipboard = useClipboard({
    graph: { nodes, edges, regions },
    sets,
    selection: selected,
    paste: {
      store: store.store,
      api: store.store,
      push: history.push,
      // The store's pin calls set the records' flags.
      addToPinSet: () => {},
      setRegionLocked: (id, value) => regionFlag("locked", id, value),
      setRegionMinimized: (id, value) => regionFlag("minimized", id, value),
      forgetRegionFlags: () => {},
      suppressHistory,
    },
  });

  const keyState: KeyboardState = {
    selectedNodeId: selection.selectedNodeId,
    selectedEdgeId: selection.selectedEdgeId,
    selectedRegionId: selection.selectedRegionId,
    nodes,
    edges,
    regions,
    openCreatePicker,
    handleDeleteMultiple: deleteMultiple,
    handleDeleteRegion: deleteRegion,
    handlePaste: clipboard.paste,
    clipboardHasItems: clipboard.hasItems,
    copy: clipboard.copy,
    duplicate: () => clipboard.duplicate(),
    canvasSelection,
    pickOrder,
    ...sets,
    toggleExpand,
    triggerSave,
    openSaveAs,
    openNewTab,
    closeActiveTab,
    openProject: handleOpenProject,
    undo,
    redo,
    cycleRoutingMode,
    openQuickFind: () => setQuickFindOpen(true),
    openQuickConnect: setQuickConnectId,
    autoWire,
    escape: () => {
      setSelection(sel.EMPTY_SELECTION);
      trace.clearTrace();
    },
    focusSearch: workspace.focusSearch,
    toggleFocusMode: () => setFocusMode((on) => !on),
    selectAll: workspace.selectAll,
    selectRegionNodes: workspace.selectRegionNodes,
    zoomToSelection: workspace.zoomToSelection,
    bookmarks: bookmarks.bookmarks,
    saveBookmarks: bookmarks.saveBookmarks,
    viewport: () => viewportRef.current ?? { x: 0, y: 0, zoom: 1 },
    readOnly,
    guest: isGuest,
  };
  const keyStateRef = useLatest(keyState);
  useKeyboard(keyStateRef);
  const gate = { readOnly, guest: isGuest };
  // What each action of the table does; menus and keys run these, gated by the table. They run on a
  // click or a key, never while rendering; "Add Note" and its kin read the view's centre then.
  const runs: ActionRuns = {
    // eslint-disable-next-line react-hooks/refs
    ...keyRuns(keyState),
    exportPng: exporting(exportPng),
    exportCsv: exporting(exportCsv),
    copyMermaid: exporting(exportMermaid),
    copyDot: exporting(exportDot),
    addNode,
    addNote: () => addItem("note"),
    addImage: () => addItem("image"),
    addVideo: () => addItem("video"),
    addAudio: () => addItem("audio"),
    addFile: () => addItem("file"),
    addRegion,
    wrapInRegion,
    autoLayoutDown: () => void handleAutoLayout(actions, "TB", sets.lockedRegionIds),
    autoLayoutAcross: () => void handleAutoLayout(actions, "LR", sets.lockedRegionIds),
    hostSession: () => setHostOpen(true),
    joinSession: () => setJoinOpen(true),
    endSession: () => void leaveSession(),
    graphSettings: () => setSettingsTab("presets"),
    shortcuts: () => setSettingsTab("shortcuts"),
    about: () => setAboutOpen(true),
  };

  const menus = buildMenus({
    tabCount: isGuest ? 0 : tabs.length,
    savePath: currentSavePath,
    nodeCount: nodes.length,
    anythingSelected: anythingSelected(selected),
    nodesSelected: canvasSelection.nodeIds.length > 0 || selection.selectedNodeId !== null,
    clipboardHasItems: clipboard.hasItems,
    session: session ? { role: session.role } : null,
    // eslint-disable-next-line react-hooks/refs
    actions: gateRuns(runs, gate),
  });

  let canvasArea;
  if (store.loading) canvasArea = <div className="app-loading">Loading Tessarin…</div>;
  else if (store.loadError !== null)
    canvasArea = <div className="app-loading app-loading--error">Failed to load graph data: {store.loadError}</div>;
  else
    canvasArea = (
      <CanvasArea
        actions={actions}
        viewCommands={workspace}
        onToast={showToast}
        nodes={nodes}
        edges={edges}
        regions={regions}
        {...sets}
        expandOverrides={expandOverrides}
        highlightedNodeIds={highlightedNodeIds}
        flashingNodeId={flashingNodeId}
        selectedNodeId={selection.selectedNodeId}
        selectedEdgeId={selection.selectedEdgeId}
        selectedRegionId={selection.selectedRegionId}
        readOnly={readOnly}
        inSession={session !== null}
        scrollToPos={scrollToPos}
        onScrolled={() => setScrollToPos(null)}
        onCanvasCentre={(convert) => (canvasCentre.current = convert)}
        onNodeSelect={(node) => setSelection((s) => sel.selectNode(s, node))}
        onEdgeSelect={(edge) => setSelection((s) => sel.selectEdge(s, edge))}
        onRegionSelect={(region) => setSelection((s) => sel.selectRegion(s, region))}
        onNodeDoubleClick={(node) => setSelection((s) => sel.selectNode(s, node))}
        onPaneClick={() => setSelection(sel.paneClick)}
        onPaneDoubleClick={(position) => setSelection((s) => sel.createNodeAt(s, position, readOnly))}
        onOpenCreatePicker={(screen, canvas, regionId) =>
          allowed("createAt", gate) && setPicker({ screen, canvas, regionId })
        }
        onContextMenuCreateRegion={(position) =>
          setSelection((s) => sel.createRegionAt(s, position, readOnly, "canvas"))
        }
        onSelectionChange={onSelectionChange}
        onMultiSelectionOrderChange={setPickOrder}
        onSelectionDragVector={(dx, dy) => (dragVector.current = { dx, dy })}
        onViewportChange={zoom.set}
        onFindRelated={findRelated}
        onTogglePin={(id) => togglePin(id, "pinnedNodeIds")}
        onTogglePinnedExpand={(id) => togglePin(id, "pinnedExpandIds")}
        onRegionMinimize={(id, value) => regionFlag("minimized", id, value)}
        onRegionLock={(id, value) => regionFlag("locked", id, value)}
        onNodeDuplicate={clipboard.duplicate}
        onRegionDuplicate={(id) => clipboard.duplicate([id])}
        onRegionEdit={(id) => {
          const region = regions.find((r) => r.id === id);
          if (region) setSelection((s) => sel.selectRegion(s, region));
        }}
        traceSeedId={trace.traceSeedId}
        traceNodeIds={trace.traceNodeIds}
        traceEdgeIds={trace.traceEdgeIds}
        onTrace={trace.handleTrace}
        targetViewport={bookmarks.targetViewport}
        onTargetViewportConsumed={bookmarks.clearTargetViewport}
        viewportRef={viewportRef}
      />
    );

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
          selectedNodeId={selection.selectedNodeId}
          selectedRegionId={selection.selectedRegionId}
          onSelectNode={navigateToNode}
          onSelectRegion={navigateToRegion}
          onHighlight={(ids) => setHighlighted(new Set(ids))}
          onScrollToNode={navigateToNode}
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
                onClick={() => setTimelineShown((v) => !v)}
              >
                <TimelineIcon size={12} />
                {" Timeline"}
              </button>
            }
            stat={statText(nodes.length, regions.length, edges.length, history.undoCount)}
          />
          {!isGuest && <TabBar onNewTab={openNewTab} />}
          <BookmarkBar
            bookmarks={bookmarks.bookmarks}
            onRestore={bookmarks.handleRestoreBookmark}
            onSave={bookmarks.handleSaveBookmark}
            onDelete={bookmarks.handleDeleteBookmark}
          />
          <div className="canvas-region">
            {canvasArea}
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
                  <PresenceBadges meLabel={session.name} onJumpTo={(peer) => itemView.scrollTo(peer.x, peer.y)} />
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
            zoom={zoom}
          />
          {timelineShown && <TimelinePanel nodes={nodes} onNavigateToNode={navigateToNode} />}
        </div>
        {panel.kind === "createNode" || panel.kind === "editNode" ? (
          <NodePanel
            node={panel.kind === "editNode" ? panel.node : undefined}
            defaultPosition={panel.kind === "createNode" ? panel.position : undefined}
            edges={edges}
            allNodes={nodes}
            readOnly={readOnly}
            isPinned={panel.kind === "editNode" && sets.pinnedNodeIds.has(panel.node.id)}
            onTogglePin={panel.kind === "editNode" ? () => togglePin(panel.node.id, "pinnedNodeIds") : undefined}
            {...nodePanelActions}
            onNavigateToNode={navigateToNode}
            onClose={() => setSelection(sel.closePanel)}
          />
        ) : panel.kind === "editEdge" ? (
          <ConnectionPanel
            edge={panel.edge}
            nodes={nodes}
            edges={edges}
            readOnly={readOnly}
            onSave={(form) => handleSaveEdge(actions, form)}
            onDelete={(id) => handleDeleteEdge(actions, id)}
            onFlipEdge={(id) => handleFlipEdge(actions, id)}
            onSelectNode={navigateToNode}
            onClose={() => setSelection(sel.closePanel)}
          />
        ) : panel.kind === "createRegion" || panel.kind === "editRegion" ? (
          <RegionPanel
            region={panel.kind === "editRegion" ? liveRegion(panel.region) : undefined}
            defaultPosition={panel.kind === "createRegion" ? panel.position : undefined}
            nodes={nodes}
            readOnly={readOnly}
            onSave={(input) => handleSaveRegion(actions, input)}
            onDelete={(id) => handleDeleteRegion(actions, id)}
            onAutoFit={(id) => handleRegionAutoFit(actions, id)}
            onClose={() => setSelection(sel.closePanel)}
          />
        ) : null}
        {bulkIds && (
          <BulkEditPanel
            nodeIds={bulkIds}
            store={store.store}
            readOnly={readOnly}
            onAutoWire={readOnly ? undefined : autoWire}
          />
        )}
        {quickConnectSource && (
          <QuickConnectDialog
            sourceTitle={quickConnectSource.title}
            onConfirm={confirmQuickConnect}
            onCancel={() => setQuickConnectId(null)}
          />
        )}
        {quickFindOpen && (
          <QuickFindDialog nodes={nodes} onSelect={navigateToNode} onClose={() => setQuickFindOpen(false)} />
        )}
        {picker && <CreateTypePicker pos={picker.screen} onPick={pickCreate} onClose={() => setPicker(null)} />}
        <TextFieldMenu />
        {settingsTab && (
          <GraphSettingsDialog nodeCount={nodes.length} initialTab={settingsTab} onClose={() => setSettingsTab(null)} />
        )}
        {hostOpen && (
          <HostSessionDialog
            onCancel={() => setHostOpen(false)}
            onConfirm={(hosted) => {
              setHostOpen(false);
              void startHosting(hosted);
            }}
          />
        )}
        {joinOpen && (
          <JoinSessionDialog
            onCancel={() => setJoinOpen(false)}
            onConfirm={(join) => {
              setJoinOpen(false);
              void joinSession(join);
            }}
          />
        )}
        {aboutOpen && <AboutDialog info={buildInfo} onClose={() => setAboutOpen(false)} />}
        {newProjectOpen && (
          <NewProjectDialog
            onCancel={() => setNewProjectOpen(false)}
            onCreate={(name, presetId) => {
              setNewProjectOpen(false);
              createTab(name, presetId).catch((err: unknown) =>
                showToast("Failed to create project: " + String(err), false, 4000),
              );
            }}
          />
        )}
        <ToastView toast={toast} />
      </div>
    </PresenceProvider>
  );
}
