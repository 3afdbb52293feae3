// The workspace's side panels: the open node, connection or region panel of the
// selection, or the bulk edit of several picked cards while none is open.

import type { ActionContext } from "../../actions/actionContext";
import { handleDeleteEdge, handleFlipEdge, handleSaveEdge } from "../../actions/edgeActions";
import {
  handleAddLink,
  handleAddMedia,
  handleRemoveLink,
  handleRemoveMedia,
  handleReorderMedia,
} from "../../actions/mediaActions";
import { handleDeleteNode, handleSaveNode } from "../../actions/nodeEditActions";
import { handleDeleteRegion, handleRegionAutoFit, handleSaveRegion } from "../../actions/regionEditActions";
import { BulkEditPanel } from "../../panels/bulk/BulkEditPanel";
import { bulkNodeIds } from "../../panels/bulk/bulkEdit";
import { ConnectionPanel } from "../../panels/edge/ConnectionPanel";
import { NodePanel } from "../../panels/node/NodePanel";
import { RegionPanel } from "../../panels/region/RegionPanel";
import * as sel from "../../store/selection";
import { useGraphSnapshot, useItemSets, useWorkspaceHandles, useWorkspaceState } from "../../store/WorkspaceContext";

export interface WorkspacePanelsProps {
  actions: ActionContext;
  autoWire: () => void;
}

export function WorkspacePanels({ actions, autoWire }: WorkspacePanelsProps) {
  const { graph, workspace, readOnly } = useWorkspaceHandles();
  const { nodes, edges, regions } = useGraphSnapshot();
  const { pinnedNodeIds } = useItemSets();
  const panel = useWorkspaceState((s) => s.selection.panel);
  const pickOrder = useWorkspaceState((s) => s.pickOrder);
  const canvasNodeIds = useWorkspaceState((s) => s.canvas.nodeIds);
  const close = () => workspace.select(sel.closePanel);
  const goToNode = workspace.goToNode;

  let open = null;
  if (panel.kind === "createNode" || panel.kind === "editNode") {
    const node = panel.kind === "editNode" ? panel.node : undefined;
    open = (
      <NodePanel
        node={node}
        defaultPosition={panel.kind === "createNode" ? panel.position : undefined}
        edges={edges}
        allNodes={nodes}
        readOnly={readOnly}
        isPinned={node !== undefined && pinnedNodeIds.has(node.id)}
        onTogglePin={node && (() => void graph.setNodePinned(node.id, !pinnedNodeIds.has(node.id)).catch(() => {}))}
        onSave={(input) => handleSaveNode(actions, input)}
        onDelete={(id) => handleDeleteNode(actions, id)}
        onAddLink={(input) => handleAddLink(actions, input)}
        onRemoveLink={(linkId, nodeId) => handleRemoveLink(actions, linkId, nodeId)}
        onAddMedia={(input) => handleAddMedia(actions, input)}
        onReorderMedia={(nodeId, mediaId, direction) => handleReorderMedia(actions, nodeId, mediaId, direction)}
        onRemoveMedia={(mediaId, nodeId) => handleRemoveMedia(actions, mediaId, nodeId)}
        // The media edits and on-card flags go straight to the store.
        onUpdateMedia={readOnly ? undefined : graph.updateMedia}
        onUpdateMediaShowOnCard={readOnly ? undefined : graph.updateMediaShowOnCard}
        onNavigateToNode={goToNode}
        onClose={close}
      />
    );
  } else if (panel.kind === "editEdge")
    open = (
      <ConnectionPanel
        edge={panel.edge}
        nodes={nodes}
        edges={edges}
        readOnly={readOnly}
        onSave={(form) => handleSaveEdge(actions, form)}
        onDelete={(id) => handleDeleteEdge(actions, id)}
        onFlipEdge={(id) => handleFlipEdge(actions, id)}
        onSelectNode={goToNode}
        onClose={close}
      />
    );
  else if (panel.kind === "createRegion" || panel.kind === "editRegion") {
    // The region panel counts members by the rectangle the store holds, after a drag or resize too.
    const region =
      panel.kind === "editRegion" ? (regions.find((r) => r.id === panel.region.id) ?? panel.region) : undefined;
    open = (
      <RegionPanel
        region={region}
        defaultPosition={panel.kind === "createRegion" ? panel.position : undefined}
        nodes={nodes}
        readOnly={readOnly}
        onSave={(input) => handleSaveRegion(actions, input)}
        onDelete={(id) => handleDeleteRegion(actions, id)}
        onAutoFit={(id) => handleRegionAutoFit(actions, id)}
        onClose={close}
      />
    );
  }

  const bulkIds = panel.kind === "none" ? bulkNodeIds(nodes, pickOrder, canvasNodeIds) : null;
  return (
    <>
      {open}
      {bulkIds && (
        <BulkEditPanel
          nodeIds={bulkIds}
          store={graph}
          readOnly={readOnly}
          onAutoWire={readOnly ? undefined : autoWire}
        />
      )}
    </>
  );
}
