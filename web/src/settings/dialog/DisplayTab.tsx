// The settings dialog's display switches: edge routing, snapping to the grid and expanded cards.

import { useSettings } from "../SettingsProvider";
import type { EdgeRoutingMode } from "../switches";

export const ROUTING_MODES: { mode: EdgeRoutingMode; label: string; description: string }[] = [
  { mode: "bezier", label: "Bezier", description: "Smooth curved edges with a single draggable control point." },
  {
    mode: "waypoints",
    label: "Waypoints",
    description:
      "Straight segments with draggable intermediate points. Click a selected edge to add a point; double-click a point to remove it.",
  },
  {
    mode: "orthogonal",
    label: "Orthogonal",
    description: "Right-angle routing. Drag the central handle to shift the bend left or right.",
  },
];

function ToggleRow(props: { label: string; description: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="settings-toggle-row">
      <input type="checkbox" checked={props.checked} onChange={(e) => props.onChange(e.target.checked)} />
      <span>
        <span className="settings-toggle-label">{props.label}</span>
        <span className="settings-toggle-desc">{props.description}</span>
      </span>
    </label>
  );
}

export function DisplayTab() {
  const s = useSettings();
  return (
    <>
      <section className="settings-section">
        <h3 className="settings-section-title">Edge Routing</h3>
        <p className="settings-section-desc">
          Controls how edges are drawn between nodes. Select an edge and drag the handles to adjust its shape.
        </p>
        <div className="routing-options">
          {ROUTING_MODES.map((m) => (
            <button
              key={m.mode}
              type="button"
              className={"routing-option" + (s.edgeRoutingMode === m.mode ? " routing-option--active" : "")}
              onClick={() => void s.setEdgeRoutingMode(m.mode)}
            >
              <span className="routing-option__label">{m.label}</span>
              <span className="routing-option__desc">{m.description}</span>
            </button>
          ))}
        </div>
      </section>
      {[
        {
          title: "Canvas",
          label: "Snap to grid",
          description: "Nodes snap to a 24px grid while dragging.",
          checked: s.snapToGrid,
          onChange: s.setSnapToGrid,
        },
        {
          title: "Nodes",
          label: "Expand nodes by default",
          description: "Show every node card's full details at rest. Off: cards stay compact and expand on hover.",
          checked: s.expandNodesByDefault,
          onChange: s.setExpandNodesByDefault,
        },
      ].map((t) => (
        <section key={t.title} className="settings-section">
          <h3 className="settings-section-title">{t.title}</h3>
          <ToggleRow
            label={t.label}
            description={t.description}
            checked={t.checked}
            onChange={(v) => void t.onChange(v)}
          />
        </section>
      ))}
    </>
  );
}
