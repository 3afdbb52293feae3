// The source of a media item being added or edited: file or URL, the path with
// its Browse button or the address, and the label.

import { openDialog } from "../../shell/shell";
import { dialogFilters, type MediaEditValues } from "./mediaLogic";

export interface MediaSourceFieldsProps {
  values: MediaEditValues;
  mediaType: string;
  readOnly: boolean;
  onChange: (values: MediaEditValues) => void;
  /** A file chosen in the dialog. */
  onBrowsed: (path: string) => void;
}

export function MediaSourceFields({ values, mediaType, readOnly, onChange, onBrowsed }: MediaSourceFieldsProps) {
  const browse = async () => {
    const chosen = await openDialog({ multiple: false, directory: false, filters: dialogFilters(mediaType) });
    if (typeof chosen === "string") onBrowsed(chosen);
  };
  return (
    <>
      <select
        className="media-add__srctype"
        value={values.srcType}
        disabled={readOnly}
        onChange={(e) => onChange({ ...values, srcType: e.target.value, src: "" })}
      >
        <option value="file">File</option>
        <option value="url">URL</option>
      </select>
      {values.srcType === "file" ? (
        <div className="media-add__file-row">
          <input
            className="media-add__path"
            type="text"
            readOnly
            value={values.src}
            placeholder="No file selected"
            disabled={readOnly}
          />
          <button
            type="button"
            className="btn btn--sm"
            disabled={readOnly}
            onClick={() => void browse().catch((err: unknown) => console.error("The file dialog failed:", err))}
          >
            {" Browse"}
          </button>
        </div>
      ) : (
        <input
          type="text"
          value={values.src}
          placeholder="https://…"
          disabled={readOnly}
          onChange={(e) => onChange({ ...values, src: e.target.value })}
        />
      )}
      <input
        type="text"
        value={values.label}
        placeholder="Label (optional)"
        disabled={readOnly}
        onChange={(e) => onChange({ ...values, label: e.target.value })}
      />
    </>
  );
}
