// The node's tags as chips, with the input that adds one on Enter or a comma
// and takes the last one back on Backspace while empty.

import { useState } from "react";
import { CloseIcon } from "../../icons/icons";
import { addTag } from "./nodePanelLogic";

export function TagChips({
  tags,
  readOnly,
  onChange,
}: {
  tags: readonly string[];
  readOnly: boolean;
  onChange: (tags: string[]) => void;
}) {
  const [text, setText] = useState("");
  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if ((e.key === "Enter" || e.key === ",") && text.trim() !== "") {
      e.preventDefault();
      onChange(addTag(tags, text));
      setText("");
    } else if (e.key === "Backspace" && text === "" && tags.length > 0) {
      onChange(tags.slice(0, -1));
    }
  };
  return (
    <div className="form-group">
      <label htmlFor="node-tags">Tags</label>
      <div className="tag-chips">
        {tags.map((tag) => (
          <span key={tag} className="tag-chip">
            {tag}
            <button
              type="button"
              className="tag-chip__remove"
              title={`Remove tag "${tag}"`}
              aria-label={`Remove tag "${tag}"`}
              disabled={readOnly}
              onClick={() => onChange(tags.filter((t) => t !== tag))}
            >
              <CloseIcon size={10} />
            </button>
          </span>
        ))}
        <input
          id="node-tags"
          className="tag-chip-input"
          value={text}
          placeholder={tags.length === 0 ? "Add tag…" : undefined}
          disabled={readOnly}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
    </div>
  );
}
