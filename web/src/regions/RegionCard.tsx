// One region drawn on the canvas: the frame in the region's colour, the header
// with its title, captured mark, lock and minimise buttons, the tinted body and
// the resize frame.

import { NodeResizer, type NodeProps } from "@xyflow/react";
import { memo, type CSSProperties, type MouseEvent } from "react";
import { useCanvasContext } from "../canvas/CanvasContext";
import { SideHandles } from "../canvas/NodeCard";
import { LinkIcon, LockIcon, MinusIcon, PlusIcon } from "../icons/icons";
import type { RegionNode } from "./regionElements";

export const DEFAULT_REGION_COLOR = "#484848";
const MIN_WIDTH = 120;
const MIN_HEIGHT = 60;

/** Buttons keep their presses and clicks from the canvas. */
const STILL = "nodrag nopan";
const stop = (e: MouseEvent) => e.stopPropagation();

export function lockTitle(locked: boolean, minimized: boolean): string {
  if (locked) return "Unlock nodes from region";
  return minimized ? "Lock — expands the region first" : "Lock nodes to region";
}

export function minimizeTitle(locked: boolean, minimized: boolean): string {
  if (minimized) return "Expand";
  return locked ? "Minimize — unlocks the region first" : "Minimize";
}

/** The body fill: the region's own colour at alpha "18", else none (the style sheet's faint dark fill). */
export function bodyTint(color: string | null): string | undefined {
  return color ? `${color}18` : undefined;
}

function RegionCardView({ id, data, selected }: NodeProps<RegionNode>) {
  const ctx = useCanvasContext();
  const { isLocked: locked, isMinimized: minimized } = data;
  const frame = data.color || DEFAULT_REGION_COLOR;
  const classes = ["region-card"];
  if (minimized) classes.push("region-card--minimized");
  if (selected) classes.push("region-card--selected");
  const title = data.title || "Node Region";

  return (
    <div className={classes.join(" ")} style={{ "--region-color": frame } as CSSProperties}>
      {!ctx.readOnly && (
        <NodeResizer
          isVisible={!!selected && !minimized}
          minWidth={MIN_WIDTH}
          minHeight={MIN_HEIGHT}
          onResizeEnd={(_, p) => data.onResize(id, p.x, p.y, p.width, p.height)}
        />
      )}
      <SideHandles className="node-handle region-card__handle" connectable={false} />
      <div className="region-card__header">
        <span className="region-card__title" title={title}>
          {title}
        </span>
        {ctx.capturedIds.has(id) && (
          <span className="region-captured-badge" title="Captured by locked region">
            <LinkIcon size={12} />
          </span>
        )}
        <button
          type="button"
          className={`region-lock-btn ${STILL}${locked ? " region-lock-btn--active" : ""}`}
          title={lockTitle(locked, minimized)}
          onMouseDown={stop}
          onClick={(e) => {
            e.stopPropagation();
            data.onLock(id, !locked);
          }}
        >
          <LockIcon size={11} open={!locked} />
        </button>
        <button
          type="button"
          className={`region-minimize-btn ${STILL}`}
          title={minimizeTitle(locked, minimized)}
          onMouseDown={stop}
          onClick={(e) => {
            e.stopPropagation();
            data.onMinimize(id, !minimized);
          }}
        >
          {minimized ? <PlusIcon size={11} /> : <MinusIcon size={11} />}
        </button>
      </div>
      {!minimized && <div className="region-card__body" style={{ background: bodyTint(data.color) }} />}
    </div>
  );
}

export const RegionCard = memo(RegionCardView);
