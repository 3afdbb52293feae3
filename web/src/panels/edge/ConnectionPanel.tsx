// The right-hand panel that edits one edge: its end points (each a way to that
// node), its colour and its parameter values, with a button that reverses it.
// Saves only on request and hands the whole form to the edge actions.

import { useState } from "react";
import type { EdgeParamDef, TesEdge, TesNode, UpdateEdgeInput } from "../../api/types";
import { useLatest } from "../../util/useLatest";
import { displayLabel } from "../../canvas/nodeHelpers";
import { TrashIcon, FlipIcon } from "../../icons/icons";
import { BusyLabel, PanelFrame } from "../PanelFrame";
import { failureText } from "../panelLogic";
import { SwatchPicker } from "../SwatchPicker";
import { useSettings } from "../../settings/SettingsProvider";
import {
  arrowGlyph,
  edgeSaveInput,
  enabledEntry,
  initialEntries,
  initialShown,
  type EdgeEntry,
} from "./connectionLogic";
import { FieldPicker } from "./FieldPicker";
import { EDGE_PARAM, ParamField } from "../ParamField";

export interface ConnectionPanelProps {
  /** The edge as it was when the panel opened or was last saved. */
  edge: TesEdge;
  nodes: TesNode[];
  /** The graph store's edges: a save sends the label the store holds then. */
  edges: TesEdge[];
  readOnly?: boolean;
  onSave: (input: UpdateEdgeInput) => Promise<unknown>;
  onDelete: (id: string) => Promise<unknown>;
  onFlipEdge: (id: string) => Promise<unknown>;
  onSelectNode: (node: TesNode) => void;
  onClose: () => void;
}

/** Another edge starts a fresh working copy; the same edge keeps it. */
export function ConnectionPanel(props: ConnectionPanelProps) {
  return <ConnectionPanelView key={props.edge.id} {...props} />;
}

function ConnectionPanelView(props: ConnectionPanelProps) {
  const { edge, readOnly = false } = props;
  const defs = useSettings().activeEdgeParamDefs;
  const latest = useLatest(props);
  const [entries, setEntries] = useState(() => initialEntries(edge, defs));
  const [shown, setShown] = useState(() => initialShown(edge, defs));
  const [color, setColor] = useState(edge.color ?? "");
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = saving || deleting;

  const setEntry = (defId: string, entry: EdgeEntry) => setEntries((m) => new Map(m).set(defId, entry));
  const change = (def: EdgeParamDef, value: string | null) =>
    setEntry(def.id, { value, isEnabled: entries.get(def.id)?.isEnabled ?? true });
  const remove = (def: EdgeParamDef) => {
    setShown((s) => {
      const next = new Set(s);
      next.delete(def.id);
      return next;
    });
    setEntry(def.id, { value: entries.get(def.id)?.value ?? null, isEnabled: false });
  };
  const add = (def: EdgeParamDef) => {
    setShown((s) => new Set(s).add(def.id));
    setEntry(def.id, enabledEntry(def, entries));
  };

  const save = async () => {
    if (busy || readOnly) return;
    const p = latest.current;
    const label = (p.edges.find((e) => e.id === edge.id) ?? edge).label ?? null;
    setError(null);
    setSaving(true);
    try {
      await p.onSave(edgeSaveInput(edge.id, defs, entries, shown, label, color));
    } catch (err) {
      setError(failureText(err, "Save failed. Please try again."));
    } finally {
      setSaving(false);
    }
  };
  const deleteEdge = async () => {
    if (busy || readOnly) return;
    setError(null);
    setDeleting(true);
    try {
      await latest.current.onDelete(edge.id);
    } catch (err) {
      setError(failureText(err, "Delete failed. Please try again."));
    } finally {
      setDeleting(false);
    }
  };
  const flip = () => {
    if (busy || readOnly) return;
    latest.current.onFlipEdge(edge.id).catch((err: unknown) => setError(failureText(err, "Flip failed.")));
  };

  const endPoint = (id: string) => {
    const node = props.nodes.find((n) => n.id === id);
    if (!node)
      return (
        <button type="button" className="edge-node-label edge-node-label--btn nav-allowed" disabled>
          {id}
        </button>
      );
    const name = displayLabel(node);
    return (
      <button
        type="button"
        className="edge-node-label edge-node-label--btn nav-allowed"
        title={"Open: " + name}
        onClick={() => props.onSelectNode(node)}
      >
        {name}
      </button>
    );
  };

  return (
    <PanelFrame
      title="Connection"
      readOnly={readOnly}
      readOnlyNote="View only — editing is disabled. You can still jump to the connected nodes."
      errors={error ? [error] : []}
      closeDisabled={busy}
      onClose={props.onClose}
      footer={
        <>
          <button
            type="button"
            className="btn btn--danger"
            disabled={busy || readOnly}
            onClick={() => void deleteEdge()}
          >
            <BusyLabel busy={deleting} busyText="Deleting…">
              <TrashIcon size={12} />
              {" Delete"}
            </BusyLabel>
          </button>
          <button type="button" className="btn btn--primary" disabled={busy || readOnly} onClick={() => void save()}>
            <BusyLabel busy={saving} busyText="Saving…">
              Save Changes
            </BusyLabel>
          </button>
        </>
      }
    >
      <div className="edge-nodes">
        {endPoint(edge.sourceId)}
        <span className="edge-arrow">{arrowGlyph(defs, entries)}</span>
        {endPoint(edge.targetId)}
        <button
          type="button"
          className="icon-btn icon-btn--muted edge-flip-btn"
          title="Flip direction"
          aria-label="Flip direction"
          disabled={busy}
          onClick={flip}
        >
          <FlipIcon size={12} />
        </button>
      </div>
      <div className="form-group">
        <label>Edge Color</label>
        <SwatchPicker color={color} clearTitle="Default (white)" disabled={busy} onChange={setColor} />
        <div className="form-hint">{color !== "" ? "Custom edge color" : "Default — white"}</div>
      </div>
      {defs
        .filter((d) => shown.has(d.id))
        .map((d) => (
          <ParamField
            key={d.id}
            look={EDGE_PARAM}
            def={d}
            value={entries.get(d.id)?.value ?? ""}
            readOnly={busy || readOnly}
            onValue={(value) => change(d, value === "" ? null : value)}
            onRemove={() => remove(d)}
          />
        ))}
      <FieldPicker hidden={defs.filter((d) => !shown.has(d.id))} disabled={busy} onChoose={add} />
    </PanelFrame>
  );
}
