// The Presets tab: activate, rename, duplicate, delete and add presets.

import { useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import type { Preset } from "../../api/types";
import { CopyIcon, PencilIcon, PlusIcon } from "../../icons/icons";
import { BUILTIN_DESCRIPTIONS } from "./fieldTypes";
import type { TabProps } from "./tabProps";
import { CancelButton, ConfirmButton, DeleteControl, inlineKeys } from "./rowControls";

interface Mode {
  kind: "rename" | "duplicate";
  id: string;
  text: string;
}

export function PresetsTab({ settings, nodeCount, busy, run }: TabProps) {
  const [mode, setMode] = useState<Mode | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [name, setName] = useState("");
  const locked = nodeCount > 0;

  const startMode = (next: Mode) => {
    setMode(next);
    setAsking(null);
  };
  const finishMode = () => {
    if (!mode) return;
    const text = mode.text.trim();
    if (!text) return;
    const { kind, id } = mode;
    void run(() =>
      kind === "rename" ? nativeApi.renamePreset({ id, name: text }) : nativeApi.duplicatePreset({ id, newName: text }),
    ).then(() => setMode(null));
  };
  const add = () => {
    const text = name.trim();
    if (!text) return;
    void run(() => nativeApi.createPreset({ name: text })).then(() => setName(""));
  };

  const row = (p: Preset) => {
    const active = p.id === settings.activePresetId;
    const cls =
      "settings-row" + (active ? " settings-row--active" : "") + (p.isBuiltin ? " settings-row--builtin" : "");
    if (mode?.id === p.id)
      return (
        <div key={p.id} className={cls}>
          <div className="settings-row__inline-edit">
            <input
              autoFocus
              value={mode.text}
              placeholder={mode.kind === "duplicate" ? "Name for duplicate…" : undefined}
              onChange={(e) => setMode({ ...mode, text: e.target.value })}
              onKeyDown={inlineKeys(finishMode, () => setMode(null))}
            />
            <ConfirmButton disabled={busy || !mode.text.trim()} onClick={finishMode} />
            <CancelButton onClick={() => setMode(null)} />
          </div>
        </div>
      );
    const description = p.isBuiltin ? BUILTIN_DESCRIPTIONS[p.id] : undefined;
    return (
      <div key={p.id} className={cls}>
        <div className="settings-row__left">
          <div>
            <span className="settings-row__label">{p.name}</span>
            {active && <span className="settings-badge settings-badge--active">Active</span>}
          </div>
          {description && <div className="settings-row__desc">{description}</div>}
        </div>
        <div className="settings-row__actions">
          {!active && (
            <button
              type="button"
              className="btn btn--xs btn--ghost"
              disabled={busy || locked}
              title={locked ? "Presets can only be switched on an empty graph" : undefined}
              onClick={() => void run(() => nativeApi.setActivePreset(p.id))}
            >
              Activate
            </button>
          )}
          <button
            type="button"
            className="icon-btn"
            title="Rename"
            aria-label="Rename"
            onClick={() => startMode({ kind: "rename", id: p.id, text: p.name })}
          >
            <PencilIcon />
          </button>
          <button
            type="button"
            className="icon-btn"
            title="Duplicate"
            aria-label="Duplicate"
            onClick={() => startMode({ kind: "duplicate", id: p.id, text: p.name + " (copy)" })}
          >
            <CopyIcon />
          </button>
          {!active && !p.isBuiltin && (
            <DeleteControl
              asking={asking === p.id}
              busy={busy}
              onAsk={() => setAsking(p.id)}
              onCancel={() => setAsking(null)}
              onDelete={() => void run(() => nativeApi.deletePreset(p.id)).then(() => setAsking(null))}
            />
          )}
        </div>
      </div>
    );
  };

  return (
    <>
      <p className="settings-hint">
        Presets group the fields available on nodes and edges. Switch presets to change which fields appear in panels
        and filters.
      </p>
      {locked && (
        <p className="settings-preset-locked-notice">
          Presets can only be switched on an empty graph. Start a new graph to change the preset.
        </p>
      )}
      <div className="settings-list">{settings.presets.map(row)}</div>
      <div className="settings-template-row">
        <input
          className="settings-template-name"
          placeholder="New preset name…"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={inlineKeys(add, null)}
        />
        <button type="button" className="btn btn--ghost btn--sm" disabled={busy || !name.trim()} onClick={add}>
          <PlusIcon /> Add Preset
        </button>
      </div>
    </>
  );
}
