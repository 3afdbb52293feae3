// A media item waiting to be added: its type, source and label, and " Add".

import { PlusIcon, MediaTypeIcon } from "../../icons/icons";
import { MutedCloseButton } from "../fieldParts";
import type { MediaEditValues, PendingMediaRow as Row } from "./mediaLogic";
import { MediaSourceFields } from "./MediaSourceFields";

export interface PendingMediaRowProps {
  row: Row;
  nodeKind: string;
  readOnly: boolean;
  onChange: (values: MediaEditValues) => void;
  onBrowsed: (path: string) => void;
  onCancel: () => void;
  onAdd: () => void;
}

export function PendingMediaRow({
  row,
  nodeKind,
  readOnly,
  onChange,
  onBrowsed,
  onCancel,
  onAdd,
}: PendingMediaRowProps) {
  return (
    <div className="form-group media-add">
      <div className="form-group__header">
        <span className="media-item__icon">
          <MediaTypeIcon type={row.mediaType} />
        </span>
        <span className="media-item__label">New {row.mediaType}</span>
        {row.mediaType !== nodeKind && <MutedCloseButton title="Cancel" readOnly={readOnly} onClick={onCancel} />}
      </div>
      <MediaSourceFields
        values={row}
        mediaType={row.mediaType}
        readOnly={readOnly}
        onChange={onChange}
        onBrowsed={onBrowsed}
      />
      <button type="button" className="btn btn--sm" disabled={readOnly || row.src.trim() === ""} onClick={onAdd}>
        <PlusIcon size={11} />
        {" Add"}
      </button>
    </div>
  );
}
