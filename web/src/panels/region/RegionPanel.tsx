// The right-hand panel that adds a region or edits one: its title and border
// colour, with a button that fits the region around the nodes it holds.

import { useEffect, useRef, useState } from "react";
import type { CreateRegionInput, TesNode, TesRegion, UpdateRegionInput } from "../../api/types";
import { useLatest } from "../../util/useLatest";
import { TrashIcon } from "../../icons/icons";
import { BusyLabel, PanelFrame } from "../PanelFrame";
import { failureText } from "../panelLogic";
import { SwatchPicker } from "../SwatchPicker";
import { memberCount, regionSaveInput } from "./regionPanelLogic";

export interface RegionPanelProps {
  /** The region as it was when the panel opened or was last saved; absent when adding. */
  region?: TesRegion;
  nodes: TesNode[];
  /** Where a new region goes; {0, 0} when absent. */
  defaultPosition?: { x: number; y: number };
  readOnly?: boolean;
  onSave: (input: CreateRegionInput | UpdateRegionInput) => Promise<unknown>;
  onDelete: (id: string) => Promise<unknown>;
  onAutoFit: (id: string) => Promise<unknown>;
  onClose: () => void;
}

const FOCUS_DELAY_MS = 50;

/** Another region starts a fresh working copy; the same region keeps it. */
export function RegionPanel(props: RegionPanelProps) {
  return <RegionPanelView key={props.region?.id ?? ""} {...props} />;
}

function RegionPanelView(props: RegionPanelProps) {
  const { region, readOnly = false } = props;
  const latest = useLatest(props);
  const [title, setTitle] = useState(region?.title ?? "");
  const [color, setColor] = useState(region?.color ?? "");
  const [errors, setErrors] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const titleInput = useRef<HTMLInputElement>(null);
  const adding = region === undefined;

  useEffect(() => {
    if (!adding) return;
    const t = setTimeout(() => titleInput.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(t);
  }, [adding]);

  const save = async () => {
    if (saving || readOnly) return;
    const p = latest.current;
    const input = regionSaveInput(p.region, title, color, p.defaultPosition ?? { x: 0, y: 0 });
    if (!input) {
      setErrors(["Title is required"]);
      return;
    }
    setErrors([]);
    setSaving(true);
    try {
      await p.onSave(input);
    } catch (err) {
      setErrors([failureText(err, "Save failed.")]);
    } finally {
      setSaving(false);
    }
  };
  // Deleting and fitting go out at once; a failure joins the error list.
  const run = (work: (id: string) => Promise<unknown>, fallback: string) => {
    if (!region || saving || readOnly) return;
    work(region.id).catch((err: unknown) => setErrors((list) => [...list, failureText(err, fallback)]));
  };

  const members = region ? memberCount(region, props.nodes) : 0;
  const heading = adding ? "Add Node Region" : region.title || "Edit Node Region";

  return (
    <PanelFrame
      title={heading}
      titleTip={adding ? undefined : heading}
      readOnly={readOnly}
      readOnlyNote="View only — editing is disabled in this session."
      errors={errors}
      onClose={props.onClose}
      footer={
        <>
          {region && (
            <button
              type="button"
              className="btn btn--danger"
              disabled={saving || readOnly}
              onClick={() => run(latest.current.onDelete, "Delete failed.")}
            >
              <TrashIcon size={12} />
              {" Delete"}
            </button>
          )}
          {region && members > 0 && (
            <button
              type="button"
              className="btn btn--ghost"
              title="Resize to fit member nodes"
              disabled={saving || readOnly}
              onClick={() => run(latest.current.onAutoFit, "Fit failed.")}
            >
              {" Fit (" + members + ")"}
            </button>
          )}
          <button type="button" className="btn btn--primary" disabled={saving || readOnly} onClick={() => void save()}>
            <BusyLabel busy={saving} busyText="Saving…">
              {adding ? "Add Node Region" : "Save Changes"}
            </BusyLabel>
          </button>
        </>
      }
    >
      <div className="form-group">
        <label htmlFor="region-title">Title *</label>
        <input
          id="region-title"
          ref={titleInput}
          type="text"
          maxLength={100}
          value={title}
          placeholder="Region title"
          disabled={readOnly}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              void save();
            }
          }}
        />
      </div>
      <div className="form-group">
        <label>Border Color</label>
        <SwatchPicker color={color} clearTitle="No color" disabled={readOnly} onChange={setColor} />
        <div className="form-hint">{color !== "" ? "Custom border color" : "Default border color"}</div>
      </div>
    </PanelFrame>
  );
}
