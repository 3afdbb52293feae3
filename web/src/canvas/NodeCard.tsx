// One node drawn as a card on the canvas: stripe, title row with its toggles,
// the media or file area, and the details block.

import { Handle, NodeResizer, Position, type NodeProps } from "@xyflow/react";
import { memo, useState, type MouseEvent, type ReactNode } from "react";
import { EmptyAudioPlayer } from "../media/AudioPlayer";
import { CardFilePreview } from "../media/FilePreview";
import { MediaSlot } from "../media/MediaSlot";
import { NoteBody } from "../media/NoteBody";
import { useCardMedia } from "../media/useCardMedia";
import { useSettings } from "../settings/SettingsProvider";
import {
  cardDescription,
  countItems,
  countLabel,
  EXPAND_GLYPH,
  paramRows,
  PIN_GLYPH,
  type CountItem,
} from "./cardContent";
import { useCanvasContext } from "./CanvasContext";
import { useIsHoveredEndpoint } from "./endpointHover";
import type { CardNode } from "./canvasLogic";
import { displayLabel, kindInfo, primaryMedia, type KindIcon } from "./nodeHelpers";

const HANDLES = [
  ["top", Position.Top],
  ["bottom", Position.Bottom],
  ["left", Position.Left],
  ["right", Position.Right],
] as const;

/** The four handles on the sides of a card or region, all of them source handles. */
export function SideHandles(props: { className: string; title?: string; connectable: boolean }) {
  return HANDLES.map(([handleId, position]) => (
    <Handle
      key={handleId}
      id={handleId}
      type="source"
      position={position}
      className={props.className}
      title={props.title}
      isConnectable={props.connectable}
    />
  ));
}

const KIND_GLYPHS: Record<KindIcon, string> = { note: "✎", image: "▣", video: "▶", audio: "♪", file: "▤" };

/** Parts that must neither start a canvas drag nor a pan. */
const STILL = "nodrag nopan";

const stop = (e: MouseEvent) => e.stopPropagation();

function Toggle(props: { className: string; active: boolean; title: string; onToggle: () => void; glyph: string }) {
  return (
    <button
      type="button"
      className={`${props.className} ${STILL}${props.active ? ` ${props.className}--active` : ""}`}
      title={props.title}
      onMouseDown={stop}
      onClick={(e) => {
        e.stopPropagation();
        props.onToggle();
      }}
    >
      {props.glyph}
    </button>
  );
}

function CountEntry({ item }: { item: CountItem }): ReactNode {
  const cls = "node-card__meta-item";
  switch (item.kind) {
    case "connections":
      return (
        <span className={cls} title={item.tooltip}>
          {item.text}
        </span>
      );
    case "confidence":
      return <span className={`${cls} ${cls}--confidence`}>{item.text}</span>;
    case "captured":
      return (
        <span className={`${cls} ${cls}--captured`} title="Captured by locked region">
          {countLabel(item)}
        </span>
      );
    default:
      return <span className={cls}>{countLabel(item)}</span>;
  }
}

function NodeCardView({ id, data: node, selected }: NodeProps<CardNode>) {
  const ctx = useCanvasContext();
  const endpoint = useIsHoveredEndpoint(ctx.endpointHover, id);
  const cardMedia = useCardMedia();
  const [editingNote, setEditingNote] = useState(false);
  const { getNodeColor, getNodeBadge, activeParamDefs, expandNodesByDefault } = useSettings();
  const kind = kindInfo(node.kind);
  const layout = kind.layout;
  const full = ctx.lodTier === "full";
  const label = displayLabel(node);
  const pinned = ctx.pinnedNodeIds.has(id);
  const expandPinned = ctx.pinnedExpandIds.has(id);
  const override = ctx.expandOverrides.get(id);
  const expandedAtRest = override ?? (expandPinned || expandNodesByDefault);
  const tracing = ctx.traceNodeIds.size > 0;
  const dimmed = tracing
    ? !ctx.traceNodeIds.has(id)
    : ctx.highlightedNodeIds.size > 0 && !ctx.highlightedNodeIds.has(id);
  const isNote = layout === "text-first";
  const isMedia = layout === "media-first" || layout === "file";
  const resizable = kind.resizable && !ctx.readOnly;

  const classes = ["node-card"];
  const mark = (on: boolean, name: string) => on && classes.push(`node-card--${name}`);
  mark(!!selected, "selected");
  mark(dimmed, "dimmed");
  mark(tracing && ctx.traceSeedId === id, "trace-seed");
  mark(tracing && ctx.traceSeedId !== id && ctx.traceNodeIds.has(id), "traced");
  mark(endpoint, "endpoint");
  mark(ctx.connectingFromNodeId === id, "connecting");
  mark(expandedAtRest && override !== false, "expand-default");
  mark(override === false, "force-collapsed");
  mark(ctx.flashingNodeId === id, "flash");
  mark(isNote, "note");
  mark(isMedia, "media");
  mark(layout === "file", "file");
  mark(resizable, "resizable");
  mark(pinned, "pinned");
  mark(!full, "lod-compact");

  const badge = getNodeBadge(node);
  const description = isNote ? null : cardDescription(node.description);
  const rows = paramRows(node, activeParamDefs);
  const counts = countItems(node, ctx.edgeCountByNodeId.get(id) ?? 0, ctx.capturedIds.has(id));
  const primary = primaryMedia(node);
  const shownMedia = node.media.filter((m) => m.showOnCard !== false);

  return (
    <div className={classes.join(" ")}>
      {resizable && (
        <NodeResizer
          isVisible={!!selected}
          minWidth={120}
          minHeight={60}
          onResizeEnd={(_, p) => ctx.resizeNode(id, p.x, p.y, p.width, p.height)}
        />
      )}
      <SideHandles className="node-handle" title="Drag to connect" connectable={!ctx.readOnly} />
      {!isNote && !isMedia && <div className="node-card__stripe" style={{ background: getNodeColor(node) }} />}
      <div className="node-card__body">
        <div className="node-card__title-row">
          {kind.icon && <span className="node-card__kind-icon">{KIND_GLYPHS[kind.icon]}</span>}
          <span className="node-card__title" title={label}>
            {label}
          </span>
          {full && isNote && !ctx.readOnly && !editingNote && (
            <Toggle
              className="node-card__edit-toggle"
              active={false}
              title="Edit note text"
              glyph="✎"
              onToggle={() => setEditingNote(true)}
            />
          )}
          {full && isNote && !ctx.readOnly && (
            <Toggle
              className="node-card__md-toggle"
              active={node.renderMarkdown !== false}
              title={
                node.renderMarkdown !== false
                  ? "Markdown styling on — click for raw text"
                  : "Markdown styling off — click to style"
              }
              glyph="M"
              onToggle={() => ctx.toggleRenderMarkdown(id)}
            />
          )}
          {full && layout === "file" && !ctx.readOnly && (
            <Toggle
              className="node-card__md-toggle"
              active={node.showThumbnail !== false}
              title={
                node.showThumbnail !== false
                  ? "Preview on — click to show icon only"
                  : "Preview off — click to show thumbnail"
              }
              glyph={node.showThumbnail !== false ? "▣" : "⊠"}
              onToggle={() => ctx.toggleShowThumbnail(id)}
            />
          )}
          {full && (
            <Toggle
              className="node-card__pin-toggle"
              active={pinned}
              title={pinned ? "Unpin position (allow dragging)" : "Pin position (prevent dragging)"}
              glyph={PIN_GLYPH}
              onToggle={() => ctx.togglePin(id)}
            />
          )}
          {full && !isNote && !isMedia && (
            <Toggle
              className="node-card__expand-toggle"
              active={expandPinned}
              title={expandPinned ? "Collapse on mouse-out" : "Keep expanded"}
              glyph={EXPAND_GLYPH}
              onToggle={() => ctx.togglePinnedExpand(id)}
            />
          )}
        </div>
        {full && layout === "media-first" && (
          <div className={`node-card__item-media${node.kind === "image" ? "" : ` ${STILL}`}`}>
            {primary ? (
              <MediaSlot item={primary} media={cardMedia} />
            ) : node.kind === "audio" ? (
              <EmptyAudioPlayer />
            ) : (
              <div className={`node-card__item-placeholder ${STILL}`} title="No source yet">
                {node.kind === "video" ? "▶" : "▣"}
              </div>
            )}
          </div>
        )}
        {isNote && (
          <NoteBody
            nodeId={id}
            text={node.description}
            markdown={node.renderMarkdown !== false}
            editing={editingNote}
            setEditing={setEditingNote}
            commit={ctx.updateNoteText}
            readOnly={ctx.readOnly}
          />
        )}
        {full && layout === "file" && (
          <div className={`node-card__media ${STILL}`}>
            {primary ? (
              <CardFilePreview item={primary} showThumbnail={node.showThumbnail !== false} />
            ) : (
              <div
                className={`node-card__item-placeholder ${STILL}`}
                title="No file yet — add one in the panel or drop a file here"
              >
                ▤
              </div>
            )}
          </div>
        )}
        <div className="node-card__details">
          {(badge || node.eventDate) && (
            <div className="node-card__header">
              {badge && (
                <span className="node-card__badge" style={{ color: badge.color }}>
                  {badge.label.toUpperCase()}
                </span>
              )}
              {node.eventDate && <span className="node-card__date">{node.eventDate}</span>}
            </div>
          )}
          {description && <div className="node-card__desc">{description}</div>}
          {rows.length > 0 && (
            <div className="node-card__params">
              {rows.map((r) => (
                <div key={r.defId} className="node-card__param">
                  <span className="node-card__param-label">{r.label}</span>
                  <span className="node-card__param-value">{r.value}</span>
                </div>
              ))}
            </div>
          )}
          {node.tags.length > 0 && (
            <div className="node-card__tags">
              {node.tags.map((t, i) => (
                <span key={i} className="node-tag">
                  {t}
                </span>
              ))}
            </div>
          )}
          {counts.length > 0 && (
            <div className="node-card__meta">
              {counts.map((c) => (
                <CountEntry key={c.kind} item={c} />
              ))}
            </div>
          )}
          {full && layout === "standard" && shownMedia.length > 0 && (
            <div className={`node-card__media ${STILL}`}>
              {shownMedia.map((m) => (
                <MediaSlot key={m.id} item={m} media={cardMedia} />
              ))}
            </div>
          )}
        </div>
      </div>
      {cardMedia.view}
    </div>
  );
}

/** Redrawn only when its element's data or selection, or the canvas context, change. */
export const NodeCard = memo(NodeCardView, (a, b) => a.data === b.data && a.selected === b.selected && a.id === b.id);
