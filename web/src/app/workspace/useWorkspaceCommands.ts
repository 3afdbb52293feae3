// What each action of the action table does in this workspace: the keyboard's
// state and listener, and the menus built from the same runs, gated in one place.

import type { ActionContext } from "../../actions/actionContext";
import { handleAutoWire } from "../../actions/autoWire";
import { handleAutoLayout } from "../../actions/layoutActions";
import { handleCreateItem, handleDeleteMultiple } from "../../actions/nodeEditActions";
import { handleDeleteRegion, handleWrapSelectionInRegion } from "../../actions/regionEditActions";
import type { Menu } from "../../bars/MenuBar";
import type { useClipboard } from "../../clipboard/useClipboard";
import { exportCsv, exportDot, exportMermaid, exportPng, type ExportContext } from "../../export/exportActions";
import { gateRuns, type ActionRuns } from "../../intents/actionTable";
import type { KeyboardState } from "../../keyboard/keyboardState";
import { keyRuns, useKeyboard } from "../../keyboard/useKeyboard";
import type { useBookmarks } from "../../project/bookmarks";
import { openProject, saveProject, saveProjectAs, type SaveContext } from "../../project/saveProject";
import { useSession } from "../../session/SessionProvider";
import { useSettings } from "../../settings/SettingsProvider";
import type { GraphStoreValue } from "../../store/useGraphStore";
import * as sel from "../../store/selection";
import { useWorkspaceSlice } from "../../store/WorkspaceContext";
import type { WorkspaceStore } from "../../store/workspaceStore";
import { useTabs } from "../../tabs/TabsProvider";
import type { TraceValue } from "../../trace/useTrace";
import { useLatest } from "../../util/useLatest";
import { pickerPosition, regionCreatePosition, viewCentre } from "../../util/positions";
import { closeActiveTab as closeActive } from "./closeActiveTab";
import { anythingSelected, nextRoutingMode, toggleExpand as expandToggle } from "./itemSets";
import { buildMenus } from "./menus";

export interface WorkspaceCommandInputs {
  workspace: WorkspaceStore;
  graph: GraphStoreValue;
  actions: ActionContext;
  history: { undo: () => Promise<void>; redo: () => Promise<void> };
  clipboard: ReturnType<typeof useClipboard>;
  bookmarks: ReturnType<typeof useBookmarks>;
  trace: TraceValue;
  save: Pick<SaveContext, "currentSavePath" | "setCurrentSavePath" | "showToast">;
  guest: boolean;
}

const report = (what: string) => (err: unknown) => console.error(what, err);

/** The workspace's runs, its key listener, and its menus; `pickCreate` adds what the add picker chose. */
export function useWorkspaceCommands(inputs: WorkspaceCommandInputs): {
  menus: Menu[];
  pickCreate: (kind: string) => void;
  autoWire: () => void;
} {
  const { workspace, graph, actions, history, clipboard, bookmarks, trace, save, guest } = inputs;
  const { readOnly } = actions;
  const { nodes, edges, regions } = graph;
  const settings = useSettings();
  const tabsValue = useTabs();
  const { tabs, activeTab, closeTabAsked } = tabsValue;
  const { session, leaveSession } = useSession();
  const selection = useWorkspaceSlice(workspace, (s) => s.selection);
  const canvasSelection = useWorkspaceSlice(workspace, (s) => s.canvas);
  const pickOrder = useWorkspaceSlice(workspace, (s) => s.pickOrder);
  const sets = graph.store.itemSets();
  const { select } = workspace;

  const centre = () => viewCentre(nodes, workspace.canvasCentre());
  const addItem = (kind: string) => void handleCreateItem(actions, kind, centre());
  const pickCreate = (kind: string) => {
    const picker = workspace.getState().dialogs.picker;
    if (!picker) return;
    workspace.close("picker");
    const at = pickerPosition(picker.canvas, picker.regionId);
    if (kind === "standard") select((s) => sel.createNodeAt(s, at, readOnly));
    else void handleCreateItem(actions, kind, at);
  };
  // The single selected node stands in for an empty canvas selection.
  const selectedCards = () => {
    const one = selection.selectedNodeId;
    return canvasSelection.nodeIds.length > 0 ? canvasSelection.nodeIds : one ? [one] : [];
  };
  const toggleExpand = () => {
    const { expandOverrides } = workspace.getState();
    const result = expandToggle(selectedCards(), expandOverrides, sets.pinnedExpandIds, settings.expandNodesByDefault);
    if (result.flipDefault) {
      workspace.setExpandOverrides(new Map());
      void settings.setExpandNodesByDefault(!settings.expandNodesByDefault);
    } else workspace.setExpandOverrides(result.overrides);
  };
  const autoWire = () =>
    void handleAutoWire(actions, {
      pickOrder,
      nodeIds: canvasSelection.nodeIds,
      drag: workspace.getDragVector(),
    }).catch(report("Auto-wire failed"));

  // A guest's Save would write and rename the local active tab, not the graph on screen: the table keeps it from guests.
  const saveContext = (): SaveContext => ({ activeTab, tabs: tabsValue, ...save });
  const exporting = (run: (ctx: ExportContext) => Promise<void>) => () =>
    void run({
      nodes,
      edges,
      paramDefs: settings.activeParamDefs,
      tabName: activeTab?.name ?? null,
      showToast: save.showToast,
    });

  const keyState: KeyboardState = {
    ...selection,
    nodes,
    edges,
    regions,
    openCreatePicker: () =>
      workspace.open("picker", {
        screen: { x: window.innerWidth / 2, y: window.innerHeight / 2 },
        canvas: centre(),
        regionId: null,
      }),
    handleDeleteMultiple: (nodeIds, edgeIds, regionIds) =>
      void handleDeleteMultiple(actions, nodeIds, edgeIds, regionIds).catch(report("Delete failed")),
    handleDeleteRegion: (id) => void handleDeleteRegion(actions, id).catch(report("Delete failed")),
    handlePaste: clipboard.paste,
    clipboardHasItems: clipboard.hasItems,
    copy: clipboard.copy,
    duplicate: () => clipboard.duplicate(),
    canvasSelection,
    pickOrder,
    ...sets,
    toggleExpand,
    triggerSave: () => void saveProject(saveContext()),
    openSaveAs: () => void saveProjectAs(saveContext()),
    openNewTab: () => workspace.open("newProject", true),
    closeActiveTab: () => void closeActive(tabs, activeTab, closeTabAsked),
    openProject: () => void openProject(save.showToast),
    undo: () => void history.undo(),
    redo: () => void history.redo(),
    cycleRoutingMode: () => void settings.setEdgeRoutingMode(nextRoutingMode(settings.edgeRoutingMode)),
    openQuickFind: () => workspace.open("quickFind", true),
    openQuickConnect: (id) => workspace.open("quickConnect", id),
    autoWire,
    escape: () => {
      select(sel.EMPTY_SELECTION);
      trace.clearTrace();
    },
    focusSearch: workspace.focusSearch,
    toggleFocusMode: workspace.toggleFocusMode,
    selectAll: workspace.selectAll,
    selectRegionNodes: workspace.selectRegionNodes,
    zoomToSelection: workspace.zoomToSelection,
    bookmarks: bookmarks.bookmarks,
    saveBookmarks: bookmarks.saveBookmarks,
    viewport: workspace.getView,
    readOnly,
    guest,
  };
  useKeyboard(useLatest(keyState));
  // What each action of the table does; menus and keys run these, gated by the table. They run on a
  // click or a key, never while rendering; "Add Note" and its kin read the view's centre then.
  const runs: ActionRuns = {
    ...keyRuns(keyState),
    exportPng: exporting(exportPng),
    exportCsv: exporting(exportCsv),
    copyMermaid: exporting(exportMermaid),
    copyDot: exporting(exportDot),
    addNode: () => select((s) => sel.createNodeAt(s, centre(), readOnly)),
    addNote: () => addItem("note"),
    addImage: () => addItem("image"),
    addVideo: () => addItem("video"),
    addAudio: () => addItem("audio"),
    addFile: () => addItem("file"),
    addRegion: () => select((s) => sel.createRegionAt(s, regionCreatePosition(nodes), readOnly, "menu")),
    wrapInRegion: () => void handleWrapSelectionInRegion(actions, selectedCards()).catch(report("Wrap failed")),
    autoLayoutDown: () => void handleAutoLayout(actions, "TB", sets.lockedRegionIds),
    autoLayoutAcross: () => void handleAutoLayout(actions, "LR", sets.lockedRegionIds),
    hostSession: () => workspace.open("hostSession", true),
    joinSession: () => workspace.open("joinSession", true),
    endSession: () => void leaveSession(),
    graphSettings: () => workspace.open("settings", "presets"),
    shortcuts: () => workspace.open("settings", "shortcuts"),
    about: () => workspace.open("about", true),
  };

  const selected = { canvas: canvasSelection, ...selection };
  const menus = buildMenus({
    tabCount: guest ? 0 : tabs.length,
    savePath: save.currentSavePath,
    nodeCount: nodes.length,
    anythingSelected: anythingSelected(selected),
    nodesSelected: canvasSelection.nodeIds.length > 0 || selection.selectedNodeId !== null,
    clipboardHasItems: clipboard.hasItems,
    session: session ? { role: session.role } : null,
    actions: gateRuns(runs, { readOnly, guest }),
  });
  return { menus, pickCreate, autoWire };
}
