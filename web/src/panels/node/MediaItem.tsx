// One media item of the node in the panel: its header with the on-card box,
// preview, order, edit, open and delete buttons, the edit form and the preview.

import { useState } from "react";
import type { NodeMedia } from "../../api/types";
import { useMediaUrl } from "../../media/MediaSlot";
import { usePlayableUrl } from "../../media/usePlayableUrl";
import { OnCardToggle } from "../fieldParts";
import { mediaName, type MediaEditValues } from "./mediaLogic";
import { MediaSourceFields } from "./MediaSourceFields";
import {
  ArrowDownIcon,
  ArrowUpIcon,
  ChevronUpIcon,
  ExternalIcon,
  EyeIcon,
  MediaTypeIcon,
  PencilIcon,
  TrashIcon,
} from "../../icons/icons";

export interface MediaItemProps {
  item: NodeMedia;
  nodeKind: string;
  readOnly: boolean;
  /** The edit values while this item is edited. */
  edit: MediaEditValues | null;
  previewOpen: boolean;
  /** Move buttons, when the list can be reordered: whether each way is possible. */
  moves: { up: boolean; down: boolean } | null;
  onToggleCard: () => void;
  onTogglePreview: () => void;
  onMove: (direction: "up" | "down") => void;
  onToggleEdit: () => void;
  onEditChange: (values: MediaEditValues) => void;
  onOpenExternally: () => void;
  onDelete: () => void;
}

function IconButton({
  title,
  className = "icon-btn",
  disabled,
  onClick,
  children,
}: {
  title: string;
  className?: string;
  disabled?: boolean;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <button type="button" className={className} title={title} aria-label={title} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}

export function MediaItem(props: MediaItemProps) {
  const { item, edit, readOnly, moves } = props;
  const editing = edit !== null;
  return (
    <div className="form-group media-item">
      <div className="form-group__header">
        <span className="media-item__icon">
          <MediaTypeIcon type={item.mediaType} />
        </span>
        <span className="media-item__label" title={item.src}>
          {mediaName(item, edit?.label ?? null)}
        </span>
        <OnCardToggle
          on={item.showOnCard}
          title="Show on node card"
          readOnly={readOnly}
          onToggle={props.onToggleCard}
        />
        {!editing && (
          <IconButton
            title={props.previewOpen ? "Collapse" : "Preview"}
            className="icon-btn nav-allowed"
            onClick={props.onTogglePreview}
          >
            {props.previewOpen ? <ChevronUpIcon size={12} /> : <EyeIcon size={12} />}
          </IconButton>
        )}
        {moves && (
          <>
            <IconButton title="Move up" disabled={readOnly || !moves.up} onClick={() => props.onMove("up")}>
              <ArrowUpIcon size={12} />
            </IconButton>
            <IconButton title="Move down" disabled={readOnly || !moves.down} onClick={() => props.onMove("down")}>
              <ArrowDownIcon size={12} />
            </IconButton>
          </>
        )}
        <IconButton
          title={editing ? "Cancel edit" : "Edit"}
          className={editing ? "icon-btn icon-btn--active" : "icon-btn"}
          disabled={readOnly}
          onClick={props.onToggleEdit}
        >
          <PencilIcon size={12} />
        </IconButton>
        <IconButton title="Open externally" className="icon-btn nav-allowed" onClick={props.onOpenExternally}>
          <ExternalIcon size={12} />
        </IconButton>
        {item.mediaType !== props.nodeKind && (
          <IconButton title="Delete" className="icon-btn icon-btn--danger" disabled={readOnly} onClick={props.onDelete}>
            <TrashIcon size={12} />
          </IconButton>
        )}
      </div>
      {edit && (
        <div className="media-add">
          <MediaSourceFields
            values={edit}
            mediaType={item.mediaType}
            readOnly={readOnly}
            onChange={props.onEditChange}
            onBrowsed={(path) => props.onEditChange({ ...edit, src: path })}
          />
          <div className="form-hint">Applied when you click “Save Changes”.</div>
          <div className="media-edit-actions">
            <button type="button" className="btn btn--sm btn--ghost" disabled={readOnly} onClick={props.onToggleEdit}>
              Cancel edit
            </button>
          </div>
        </div>
      )}
      {props.previewOpen && !editing && <MediaPreview item={item} />}
    </div>
  );
}

function MediaPreview({ item }: { item: NodeMedia }) {
  const url = useMediaUrl(item);
  const playable = usePlayableUrl(item.mediaType === "video" || item.mediaType === "audio" ? url : "");
  const [failed, setFailed] = useState(false);
  let view = null;
  if (item.mediaType === "image")
    view = (
      <img
        className="media-viewer--image"
        src={url}
        alt={failed ? "⚠ Failed to load image" : mediaName(item, null)}
        onError={() => setFailed(true)}
      />
    );
  else if (item.mediaType === "video")
    view = <video className="media-viewer--video" src={playable ?? undefined} controls />;
  else if (item.mediaType === "audio")
    view = <audio className="media-viewer--audio" src={playable ?? undefined} controls />;
  if (!view) return null;
  return <div className="media-item__preview">{view}</div>;
}
