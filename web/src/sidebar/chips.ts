// The option chips of a filter group: the first seven unless widened, and the
// look of a chosen coloured chip.

import type { CSSProperties } from "react";

export const CHIP_LIMIT = 7;

export interface ChipView<T> {
  shown: T[];
  /** The extra chip: "+N" while options are hidden, "Less" while widened, null when all fit. */
  more: string | null;
}

export function visibleChips<T>(options: readonly T[], widened: boolean, limit = CHIP_LIMIT): ChipView<T> {
  if (options.length <= limit) return { shown: [...options], more: null };
  if (widened) return { shown: [...options], more: "Less" };
  return { shown: options.slice(0, limit), more: `+${options.length - limit}` };
}

/** A chosen chip with a colour: that colour as border and text, at one fifth opacity as background. */
export function chipStyle(color: string | null | undefined, chosen: boolean): CSSProperties | undefined {
  if (!chosen || !color) return undefined;
  return { borderColor: color, color, background: color + "33" };
}
