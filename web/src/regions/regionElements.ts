// Region frames as canvas elements: one per region, drawn below the cards in
// their stacking order, shrunk to the header while minimised.

import type { Node } from "@xyflow/react";
import type { TesRegion } from "../api/types";
import { selectedOnRebuild, type ClickSelection } from "../canvas/canvasLogic";
import { REGION_HEADER, regionZIndices } from "./geometry";
import { REGION_TYPE } from "./regionDrag";

/** The canvas's actions every region element carries. */
export interface RegionActions {
  onLock: (id: string, locked: boolean) => void;
  onMinimize: (id: string, minimized: boolean) => void;
  onResize: (id: string, x: number, y: number, width: number, height: number) => void;
}

export type RegionData = TesRegion & RegionActions & Record<string, unknown>;
export type RegionNode = Node<RegionData, typeof REGION_TYPE>;

export interface RegionElementInputs {
  regions: readonly TesRegion[];
  locked: ReadonlySet<string>;
  minimized: ReadonlySet<string>;
  selection: ClickSelection;
  selectedRegionId: string | null;
  readOnly: boolean;
  actions: RegionActions;
}

/** `previous` is what the canvas holds: its selection flags stay unless `rewrite`, a dragged frame keeps its place. */
export function buildRegionElements(
  inputs: RegionElementInputs,
  previous: ReadonlyMap<string, Node>,
  rewrite: boolean,
): RegionNode[] {
  const z = regionZIndices(inputs.regions, inputs.selectedRegionId);
  return inputs.regions.map((region) => {
    const prev = previous.get(region.id);
    const isMinimized = inputs.minimized.has(region.id);
    const height = isMinimized ? REGION_HEADER : region.height;
    const element: RegionNode = {
      id: region.id,
      type: REGION_TYPE,
      position: prev?.dragging ? prev.position : { x: region.x, y: region.y },
      data: { ...region, isMinimized, isLocked: inputs.locked.has(region.id), ...inputs.actions },
      width: region.width,
      height,
      style: { width: region.width, height },
      selected: selectedOnRebuild(region.id, inputs.selection, rewrite, prev?.selected),
      draggable: !inputs.readOnly,
      connectable: false,
      zIndex: z.get(region.id),
    };
    if (prev?.dragging) element.dragging = true;
    return element;
  });
}
