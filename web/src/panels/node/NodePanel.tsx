// The right-hand panel that adds a node or edits one. It keeps a working copy
// of the fields and hands whole records to the node actions on save; links and
// the pin go out at once.

import { useEffect, useMemo, useRef, useState } from "react";
import type {
  AddLinkInput,
  AddMediaInput,
  CreateNodeInput,
  NodeMedia,
  NodeParamDef,
  TesEdge,
  TesNode,
  UpdateNodeInput,
} from "../../api/types";
import { displayLabel } from "../../canvas/nodeHelpers";
import { useLatest } from "../../util/useLatest";
import { PlusIcon, CheckIcon, CopyIcon, PinIcon, TrashIcon } from "../../icons/icons";
import { useSettings } from "../../settings/SettingsProvider";
import { fileNameOf } from "../../files/fileKinds";
import { openExternalPath, openExternalUrl, writeClipboardText } from "../../shell/shell";
import { AccentColor } from "./AccentColor";
import { AddFieldMenu } from "./AddFieldMenu";
import { ConnectedNodes } from "./ConnectedNodes";
import { RemoveFieldButton } from "../fieldParts";
import { LinksField } from "./LinksField";
import { MediaItem } from "./MediaItem";
import {
  initialPendingRows,
  mediaInput,
  moveItem,
  pendingRow,
  type MediaEditValues,
  type MediaType,
  type PendingMediaRow as PendingRow,
} from "./mediaLogic";
import { PendingMediaRow } from "./PendingMediaRow";
import {
  addFieldChoices,
  buildParamValues,
  connectedNodes,
  createInput,
  entriesFromNode,
  errorMessage,
  initialShownFields,
  paramKey,
  shownEntry,
  updateInput,
  type ParamEntry,
} from "./nodePanelLogic";
import { BusyLabel, PanelFrame } from "../PanelFrame";
import { NODE_PARAM, ParamField } from "../ParamField";
import { TagChips } from "./TagChips";

export interface NodePanelProps {
  /** The node as it was when the panel opened or was last saved; absent when adding. */
  node?: TesNode;
  /** Where a new node goes; {100, 100} when absent. */
  defaultPosition?: { x: number; y: number };
  edges: TesEdge[];
  allNodes: TesNode[];
  readOnly?: boolean;
  isPinned?: boolean;
  onTogglePin?: () => void;
  onSave: (input: CreateNodeInput | UpdateNodeInput) => Promise<unknown>;
  onDelete?: (id: string) => unknown;
  onAddLink?: (input: AddLinkInput) => Promise<unknown>;
  onRemoveLink?: (linkId: string, nodeId: string) => unknown;
  onAddMedia?: (input: AddMediaInput) => Promise<NodeMedia>;
  onUpdateMedia?: (
    mediaId: string,
    nodeId: string,
    label: string | null,
    src: string,
    srcType: string,
  ) => Promise<NodeMedia>;
  onUpdateMediaShowOnCard?: (mediaId: string, nodeId: string, value: boolean) => Promise<unknown>;
  onReorderMedia?: (nodeId: string, mediaId: string, direction: "up" | "down") => unknown;
  onRemoveMedia?: (mediaId: string, nodeId: string) => unknown;
  onNavigateToNode: (node: TesNode) => void;
  onClose: () => void;
}

const COPIED_MS = 1500;
const MEDIA_CHOICES = [
  { key: "pending:image", label: " Image" },
  { key: "pending:video", label: " Video" },
  { key: "pending:audio", label: " Audio" },
];
const FOCUS_DELAY_MS = 50;

/** Another node starts a fresh working copy; the same node keeps it. */
export function NodePanel(props: NodePanelProps) {
  return <NodePanelView key={props.node?.id ?? ""} {...props} />;
}

function without<T>(set: ReadonlySet<T>, key: T): Set<T> {
  const next = new Set(set);
  next.delete(key);
  return next;
}

function NodePanelView(props: NodePanelProps) {
  const { node, readOnly = false } = props;
  const editing = node !== undefined;
  const defs = useSettings().activeParamDefs;
  const latest = useLatest(props);

  const [title, setTitle] = useState(node?.title ?? "");
  const [description, setDescription] = useState(node?.description ?? "");
  const [eventDate, setEventDate] = useState(node?.eventDate ?? "");
  const [color, setColor] = useState(node?.color ?? "");
  const [entries, setEntries] = useState(() => entriesFromNode(node ?? null));
  const [tags, setTags] = useState<string[]>(() => [...(node?.tags ?? [])]);
  const [shown, setShown] = useState(() => initialShownFields(node ?? null, defs));
  const [media, setMedia] = useState<NodeMedia[]>(() => [...(node?.media ?? [])]);
  const [pending, setPending] = useState<PendingRow[]>(() => initialPendingRows(node ?? null));
  const [previewId, setPreviewId] = useState<string | null>(null);
  const [edit, setEdit] = useState<{ id: string; values: MediaEditValues } | null>(null);
  const [errors, setErrors] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [copied, setCopied] = useState(false);
  const titleInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (editing) return;
    const t = setTimeout(() => titleInput.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(t);
  }, [editing]);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(t);
  }, [copied]);

  // Links, "Connected to" and the saved position follow the store's record.
  const nodeId = node?.id;
  const stored = useMemo(
    () => (nodeId === undefined ? undefined : props.allNodes.find((n) => n.id === nodeId)),
    [props.allNodes, nodeId],
  );
  const live = node ? (stored ?? node) : undefined;

  const setEntry = (defId: string, entry: ParamEntry) => setEntries((m) => new Map(m).set(defId, entry));
  const showField = (key: string) => setShown((s) => new Set(s).add(key));
  const removeField = (key: string) => {
    setShown((s) => without(s, key));
    if (key.startsWith("param:"))
      setEntries((m) => {
        const next = new Map(m);
        next.delete(key.slice("param:".length));
        return next;
      });
  };
  const showError = (text: string) => setErrors((list) => [...list, text]);

  const appendMedia = (item: NodeMedia) => {
    setMedia((list) => [...list, item]);
    showField("media:" + item.id);
  };

  const save = async () => {
    if (busy || readOnly) return;
    const p = latest.current;
    const found: string[] = [];
    setErrors([]);
    setBusy(true);
    try {
      // Rows with a source are added first; one that fails stays, with its message.
      const kept: PendingRow[] = [];
      for (const row of p.node ? pending : []) {
        const input = mediaInput(p.node!.id, row);
        if (!input) continue;
        try {
          if (!p.onAddMedia) throw new Error("media cannot be added here");
          appendMedia(await p.onAddMedia(input));
        } catch (err) {
          kept.push(row);
          found.push("Save failed: media: " + errorMessage(err));
        }
      }
      setPending(kept);
      const paramValues = buildParamValues(defs, entries, shown);
      if (p.node && edit && p.onUpdateMedia && edit.values.src.trim() !== "") {
        const { values } = edit;
        try {
          const updated = await p.onUpdateMedia(
            edit.id,
            p.node.id,
            values.label.trim() || null,
            values.src.trim(),
            values.srcType,
          );
          setMedia((list) => list.map((m) => (m.id === updated.id ? updated : m)));
          setEdit(null);
        } catch (err) {
          found.push("Save failed: media: " + errorMessage(err));
          return;
        }
      }
      const texts = { title, description, eventDate, color, tags };
      const current = p.node ? (p.allNodes.find((n) => n.id === p.node?.id) ?? p.node) : null;
      const input = current
        ? updateInput(current, texts, shown, paramValues)
        : createInput(texts, shown, paramValues, p.defaultPosition ?? { x: 100, y: 100 });
      await p.onSave(input);
    } catch (err) {
      found.push("Save failed: " + errorMessage(err));
    } finally {
      setErrors(found);
      setBusy(false);
    }
  };

  // Media list operations that go out at once.
  const toggleCard = (item: NodeMedia) => {
    if (!node) return;
    setMedia((list) => list.map((m) => (m.id === item.id ? { ...m, showOnCard: !item.showOnCard } : m)));
    props
      .onUpdateMediaShowOnCard?.(item.id, node.id, !item.showOnCard)
      .catch((err: unknown) => console.error("Changing the on-card flag failed:", err));
  };
  const moveMedia = (item: NodeMedia, direction: "up" | "down") => {
    if (!node) return;
    setMedia((list) => moveItem(list, item.id, direction));
    void props.onReorderMedia?.(node.id, item.id, direction);
  };
  const deleteMedia = (item: NodeMedia) => {
    if (!node) return;
    void props.onRemoveMedia?.(item.id, node.id);
    setMedia((list) => list.filter((m) => m.id !== item.id));
    setShown((s) => without(s, "media:" + item.id));
    if (previewId === item.id) setPreviewId(null);
    if (edit?.id === item.id) setEdit(null);
  };
  const toggleEdit = (item: NodeMedia) => {
    if (edit?.id === item.id) {
      setEdit(null);
      return;
    }
    setEdit({ id: item.id, values: { src: item.src, srcType: item.srcType, label: item.label ?? "" } });
    if (previewId === item.id) setPreviewId(null);
  };
  const openExternally = (item: NodeMedia) => {
    const open = item.srcType === "file" ? openExternalPath(item.src) : openExternalUrl(item.src);
    open.catch((err: unknown) => showError(errorMessage(err)));
  };

  const changeRow = (tempId: string, change: Partial<PendingRow>) =>
    setPending((rows) => rows.map((r) => (r.tempId === tempId ? { ...r, ...change } : r)));
  const browsedRow = (row: PendingRow, path: string) => {
    const name = fileNameOf(path);
    changeRow(row.tempId, row.mediaType === "file" && row.label === "" ? { src: path, label: name } : { src: path });
    if (row.mediaType === "file" && node?.kind === "file" && title.trim() === "") setTitle(name);
  };
  const addRow = async (row: PendingRow) => {
    const input = node ? mediaInput(node.id, row) : null;
    if (!input || !props.onAddMedia) return;
    try {
      appendMedia(await props.onAddMedia(input));
      setPending((rows) => rows.filter((r) => r.tempId !== row.tempId));
    } catch (err) {
      console.error("Adding the media item failed:", err);
    }
  };
  const chooseField = (key: string) => {
    if (key.startsWith("pending:")) setPending((rows) => [...rows, pendingRow(key.slice(8) as MediaType)]);
    else showField(key);
  };

  const copyId = () => {
    if (!node) return;
    const write = navigator.clipboard?.writeText ? navigator.clipboard.writeText(node.id) : writeClipboardText(node.id);
    write.then(
      () => setCopied(true),
      (err: unknown) => console.error("Copying the node id failed:", err),
    );
  };

  const kind = node?.kind ?? "standard";
  const choices = addFieldChoices(shown, editing, kind, defs);
  const connected = useMemo(
    () => (nodeId === undefined ? [] : connectedNodes(nodeId, props.edges, props.allNodes)),
    [nodeId, props.edges, props.allNodes],
  );
  const shownMedia = media.filter((m) => shown.has("media:" + m.id));
  const canReorder = props.onReorderMedia !== undefined && shownMedia.length > 1;
  const removeButton = (key: string) => <RemoveFieldButton readOnly={readOnly} onRemove={() => removeField(key)} />;
  const heading = node ? displayLabel(node) : "Add Node";

  return (
    <PanelFrame
      title={heading}
      titleTip={node ? heading : undefined}
      readOnly={readOnly}
      readOnlyNote="View only — editing is disabled. You can still open links, jump to connected nodes, and view media."
      errors={errors}
      onClose={props.onClose}
      footer={
        <>
          {node && props.onDelete && (
            <button
              type="button"
              className="btn btn--danger"
              disabled={busy || readOnly}
              onClick={() => void props.onDelete?.(node.id)}
            >
              <TrashIcon size={12} />
              {" Delete"}
            </button>
          )}
          {node && (
            <button
              type="button"
              className="btn btn--ghost"
              title="Copy node ID to clipboard"
              aria-label="Copy node ID to clipboard"
              onClick={copyId}
            >
              {copied ? <CheckIcon size={12} /> : <CopyIcon size={12} />}
            </button>
          )}
          {node && (
            <button
              type="button"
              className={props.isPinned ? "btn btn--ghost btn--on" : "btn btn--ghost"}
              title={props.isPinned ? "Unpin position" : "Pin position — prevents accidental dragging"}
              aria-label={props.isPinned ? "Unpin position" : "Pin position — prevents accidental dragging"}
              disabled={busy || readOnly}
              onClick={props.onTogglePin}
            >
              <PinIcon size={12} />
            </button>
          )}
          <button type="button" className="btn btn--primary" disabled={busy || readOnly} onClick={() => void save()}>
            <BusyLabel busy={busy} busyText={editing ? "Saving…" : "Adding…"}>
              {editing ? (
                "Save Changes"
              ) : (
                <>
                  <PlusIcon size={12} />
                  {" Add Node"}
                </>
              )}
            </BusyLabel>
          </button>
        </>
      }
    >
      <div className="form-group">
        <label htmlFor="node-title">Title</label>
        <input
          id="node-title"
          ref={titleInput}
          type="text"
          maxLength={200}
          value={title}
          placeholder="Node title (optional)"
          disabled={readOnly}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void save();
            }
          }}
        />
      </div>
      {defs
        .filter((d) => shown.has(paramKey(d.id)))
        .map((d) => (
          <NodeParam
            key={d.id}
            def={d}
            entry={shownEntry(d, entries)}
            readOnly={readOnly}
            onChange={(entry) => setEntry(d.id, entry)}
            onRemove={() => removeField(paramKey(d.id))}
          />
        ))}
      {shown.has("eventDate") && (
        <div className="form-group">
          <div className="form-group__header">
            <label htmlFor="node-event-date">Event Date</label>
            {removeButton("eventDate")}
          </div>
          <input
            id="node-event-date"
            type="date"
            value={eventDate}
            disabled={readOnly}
            onChange={(e) => setEventDate(e.target.value)}
          />
        </div>
      )}
      {shown.has("description") && kind !== "note" && (
        <div className="form-group">
          <div className="form-group__header">
            <label htmlFor="node-description">Description</label>
            {removeButton("description")}
          </div>
          <textarea
            id="node-description"
            rows={4}
            value={description}
            placeholder="Description or notes…"
            disabled={readOnly}
            onChange={(e) => setDescription(e.target.value)}
          />
        </div>
      )}
      {editing && shown.has("color") && (
        <AccentColor color={color} readOnly={readOnly} onChange={setColor} onRemove={() => removeField("color")} />
      )}
      {live && shown.has("links") && (
        <LinksField
          nodeId={live.id}
          links={live.links}
          readOnly={readOnly}
          onAddLink={props.onAddLink}
          onRemoveLink={props.onRemoveLink}
          onRemoveField={() => removeField("links")}
          onError={showError}
        />
      )}
      {editing &&
        shownMedia.map((item, i) => (
          <MediaItem
            key={item.id}
            item={item}
            nodeKind={kind}
            readOnly={readOnly}
            edit={edit?.id === item.id ? edit.values : null}
            previewOpen={previewId === item.id}
            moves={canReorder ? { up: i > 0, down: i < shownMedia.length - 1 } : null}
            onToggleCard={() => toggleCard(item)}
            onTogglePreview={() => setPreviewId((id) => (id === item.id ? null : item.id))}
            onMove={(direction) => moveMedia(item, direction)}
            onToggleEdit={() => toggleEdit(item)}
            onEditChange={(values) => setEdit({ id: item.id, values })}
            onOpenExternally={() => openExternally(item)}
            onDelete={() => deleteMedia(item)}
          />
        ))}
      {editing &&
        pending.map((row) => (
          <PendingMediaRow
            key={row.tempId}
            row={row}
            nodeKind={kind}
            readOnly={readOnly}
            onChange={(values) => changeRow(row.tempId, values as Partial<PendingRow>)}
            onBrowsed={(path) => browsedRow(row, path)}
            onCancel={() => setPending((rows) => rows.filter((r) => r.tempId !== row.tempId))}
            onAdd={() => void addRow(row)}
          />
        ))}
      {live && <div className="node-meta-added">Added {live.dateAdded.split("T")[0]}</div>}
      {live && <ConnectedNodes nodes={connected} onOpen={props.onNavigateToNode} />}
      <TagChips tags={tags} readOnly={readOnly} onChange={setTags} />
      {(editing || choices.length > 0) && (
        <AddFieldMenu
          choices={choices}
          extra={editing ? MEDIA_CHOICES : []}
          readOnly={readOnly}
          onChoose={chooseField}
        />
      )}
    </PanelFrame>
  );
}

/** A node's field: the whole entry is written on any change, its value or its on-card box. */
function NodeParam(props: {
  def: NodeParamDef;
  entry: ParamEntry;
  readOnly: boolean;
  onChange: (entry: ParamEntry) => void;
  onRemove: () => void;
}) {
  const { entry, onChange } = props;
  return (
    <ParamField
      look={NODE_PARAM}
      def={props.def}
      value={entry.value}
      readOnly={props.readOnly}
      onValue={(value) => onChange({ ...entry, value })}
      onRemove={props.onRemove}
      onCard={{ on: entry.showOnCard, onToggle: () => onChange({ ...entry, showOnCard: !entry.showOnCard }) }}
    />
  );
}
