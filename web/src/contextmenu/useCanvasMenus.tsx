// The canvas's right-clicks: which of the four menus opens, at the pointer, and
// what its entries call.

import type { Edge, Node, ReactFlowInstance } from "@xyflow/react";
import { useMemo, useState, type MouseEvent, type ReactNode, type RefObject } from "react";
import type { TesEdge, TesRegion, WaypointPoint } from "../api/types";
import { NODE_TYPE, realId } from "../canvas/canvasLogic";
import { gated } from "../intents/actionTable";
import { REGION_TYPE } from "../regions/regionDrag";
import { ContextMenu } from "./ContextMenu";
import { cardMenu, edgeMenu, paneMenu, regionMenu, type CardTargets, type ContextMenuEntry } from "./menuEntries";

interface Point {
  x: number;
  y: number;
}

/** What the menus call; the duplicate and delete entries show only when given and the action table allows them. */
export interface CanvasMenuProps {
  edges: readonly TesEdge[];
  regions: readonly TesRegion[];
  readOnly?: boolean;
  lockedRegionIds?: ReadonlySet<string>;
  minimizedRegionIds?: ReadonlySet<string>;
  onOpenCreatePicker?: (screen: Point, canvas: Point, regionId: string | null) => void;
  onContextMenuCreateRegion?: (position: Point) => void;
  onRegionLock?: (id: string, locked: boolean) => void;
  onRegionMinimize?: (id: string, minimized: boolean) => void;
  onRegionBringToFront?: (id: string) => void;
  onRegionSendToBack?: (id: string) => void;
  onRegionEdit?: (id: string) => void;
  onRegionDuplicate?: (id: string) => void;
  onRegionDelete?: (id: string) => void;
  onFindRelated?: (nodeId: string) => void;
  onTrace?: (nodeId: string, direction: "downstream" | "upstream") => void;
  onNodeBringToFront?: (id: string) => void;
  onNodeSendToBack?: (id: string) => void;
  onNodeDuplicate?: (ids: string[]) => void;
  onNodeDelete?: (nodeIds: string[]) => void;
  onEdgeWaypointsChange?: (id: string, waypoints: WaypointPoint[] | null) => void;
  onEdgeDelete?: (id: string) => void;
}

type Open =
  | { kind: "pane"; screen: Point; canvas: Point }
  | { kind: "region"; screen: Point; canvas: Point; id: string }
  | { kind: "card"; screen: Point; id: string; targets: CardTargets }
  | { kind: "edge"; screen: Point; id: string };

function entriesOf(open: Open, p: CanvasMenuProps): ContextMenuEntry[] {
  const gate = { readOnly: p.readOnly === true, guest: false };
  switch (open.kind) {
    case "pane":
      return paneMenu({
        addNodeHere: () => p.onOpenCreatePicker?.(open.screen, open.canvas, null),
        addRegionHere: () => p.onContextMenuCreateRegion?.(open.canvas),
      });
    case "region": {
      const id = open.id;
      const duplicate = p.onRegionDuplicate;
      return regionMenu(
        { locked: !!p.lockedRegionIds?.has(id), minimized: !!p.minimizedRegionIds?.has(id) },
        {
          addNodeHere: () => p.onOpenCreatePicker?.(open.screen, open.canvas, id),
          lock: (v) => p.onRegionLock?.(id, v),
          minimize: (v) => p.onRegionMinimize?.(id, v),
          bringToFront: () => p.onRegionBringToFront?.(id),
          sendToBack: () => p.onRegionSendToBack?.(id),
          edit: () => p.onRegionEdit?.(id),
          duplicate: gated("duplicateRegion", gate, duplicate && (() => duplicate(id))),
          remove: () => gated("deleteRegion", gate, p.onRegionDelete)?.(id),
        },
      );
    }
    case "card": {
      const id = open.id;
      return cardMenu(id, open.targets, {
        selectConnected: () => p.onFindRelated?.(id),
        trace: (direction) => p.onTrace?.(id, direction),
        bringToFront: () => p.onNodeBringToFront?.(id),
        sendToBack: () => p.onNodeSendToBack?.(id),
        duplicate: gated("duplicateCards", gate, p.onNodeDuplicate),
        remove: gated("deleteCards", gate, p.onNodeDelete),
      });
    }
    case "edge": {
      const id = open.id;
      const edge = p.edges.find((e) => e.id === id);
      if (!edge) return [];
      return edgeMenu(edge, {
        clearWaypoints: () => p.onEdgeWaypointsChange?.(id, null),
        remove: () => p.onEdgeDelete?.(id),
      });
    }
  }
}

export function useCanvasMenus<N extends Node, E extends Edge>(
  flow: ReactFlowInstance<N, E>,
  props: CanvasMenuProps,
  propsRef: RefObject<CanvasMenuProps>,
) {
  const [open, setOpen] = useState<Open | null>(null);

  const handlers = useMemo(() => {
    const at = (e: MouseEvent) => {
      e.preventDefault();
      const screen = { x: e.clientX, y: e.clientY };
      return { screen, canvas: flow.screenToFlowPosition(screen) };
    };
    return {
      onPaneContextMenu: (e: MouseEvent | globalThis.MouseEvent) => {
        const { screen, canvas } = at(e as MouseEvent);
        setOpen({ kind: "pane", screen, canvas });
      },
      onNodeContextMenu: (e: MouseEvent, element: Node) => {
        const { screen, canvas } = at(e);
        if (element.type === REGION_TYPE) {
          setOpen({ kind: "region", screen, canvas, id: element.id });
          return;
        }
        if (element.type !== NODE_TYPE) return;
        const selected = flow.getNodes().filter((n) => n.selected);
        const regionIds = new Set(propsRef.current.regions.map((r) => r.id));
        setOpen({
          kind: "card",
          screen,
          id: element.id,
          targets: {
            selectedIds: selected.map((n) => n.id),
            selectedCardIds: selected.filter((n) => n.type === NODE_TYPE).map((n) => n.id),
            regionIds,
          },
        });
      },
      onEdgeContextMenu: (e: MouseEvent, edge: Edge) => {
        const { screen } = at(e);
        setOpen({ kind: "edge", screen, id: realId(edge.id) });
      },
    };
  }, [flow, propsRef]);

  const menu: ReactNode = open && (
    <ContextMenu x={open.screen.x} y={open.screen.y} entries={entriesOf(open, props)} onClose={() => setOpen(null)} />
  );
  return { handlers, menu };
}
