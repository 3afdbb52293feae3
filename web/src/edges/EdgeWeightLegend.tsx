// The legend of edge weights at the top right of the canvas: the weight
// definition's name, the three width bands and the range of the values in use.

import { memo } from "react";
import type { TesEdge } from "../api/types";
import { useSettings } from "../settings/SettingsProvider";
import { WEIGHT_ROWS, weightRange } from "./edgeLook";

function EdgeWeightLegendView({ edges }: { edges: readonly TesEdge[] }) {
  const { activeEdgeParamDefs } = useSettings();
  const def = activeEdgeParamDefs.find((d) => d.drivesWidth);
  const range = def ? weightRange(edges, def) : null;
  if (!def || range === null) return null;
  return (
    <div className="edge-weight-legend">
      <div className="edge-weight-legend__title">{def.displayName}</div>
      {WEIGHT_ROWS.map((row) => (
        <div key={row.text} className="edge-weight-legend__row">
          <svg className="edge-weight-legend__sample" width={24} height={8} aria-hidden="true">
            <line x1={0} y1={4} x2={24} y2={4} stroke="currentColor" strokeWidth={row.width} />
          </svg>
          <span className="edge-weight-legend__label">{row.text}</span>
        </div>
      ))}
      <div className="edge-weight-legend__range">{range}</div>
    </div>
  );
}

export const EdgeWeightLegend = memo(EdgeWeightLegendView);
