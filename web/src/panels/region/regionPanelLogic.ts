// What the region panel sends and how many nodes its region holds.

import type { CreateRegionInput, TesNode, TesRegion, UpdateRegionInput } from "../../api/types";
import { regionContains } from "../../regions/containment";

/** The size of a region added from the panel. */
export const NEW_REGION_SIZE = { width: 320, height: 220 } as const;

/** The nodes whose centre lies in the region, borders included. */
export function memberCount(region: TesRegion, nodes: readonly TesNode[]): number {
  return nodes.filter((n) => regionContains(region, n)).length;
}

/** The record a save sends, or null for a blank title. Editing keeps the region's rectangle. */
export function regionSaveInput(
  region: TesRegion | undefined,
  title: string,
  color: string,
  position: { x: number; y: number },
): CreateRegionInput | UpdateRegionInput | null {
  const trimmed = title.trim();
  if (trimmed === "") return null;
  const colour = color === "" ? null : color;
  if (region)
    return {
      id: region.id,
      title: trimmed,
      x: region.x,
      y: region.y,
      width: region.width,
      height: region.height,
      color: colour,
    };
  return { title: trimmed, x: position.x, y: position.y, ...NEW_REGION_SIZE, color: colour };
}
