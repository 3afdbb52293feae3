// The node's links as the store holds them: each opens in the default program,
// can be removed, and the row below adds one at once.

import { useState } from "react";
import type { AddLinkInput, NodeLink } from "../../api/types";
import { CloseIcon, PlusIcon } from "../../icons/icons";
import { openExternalUrl } from "../../shell/shell";
import { RemoveFieldButton } from "../fieldParts";
import { linkHref, linkInput } from "./nodePanelLogic";

export interface LinksFieldProps {
  nodeId: string;
  links: readonly NodeLink[];
  readOnly: boolean;
  onAddLink?: (input: AddLinkInput) => Promise<unknown>;
  onRemoveLink?: (linkId: string, nodeId: string) => unknown;
  onRemoveField: () => void;
  onError: (text: string) => void;
}

export function LinksField({
  nodeId,
  links,
  readOnly,
  onAddLink,
  onRemoveLink,
  onRemoveField,
  onError,
}: LinksFieldProps) {
  const [url, setUrl] = useState("");
  const [label, setLabel] = useState("");
  const input = linkInput(nodeId, url, label);
  const add = () => {
    if (!input || readOnly || !onAddLink) return;
    setUrl("");
    setLabel("");
    onAddLink(input).catch((err: unknown) => console.error("Adding the link failed:", err));
  };
  const open = (link: NodeLink) => openExternalUrl(linkHref(link.url)).catch((err: unknown) => onError(String(err)));
  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      add();
    }
  };
  return (
    <div className="form-group">
      <div className="form-group__header">
        <label>Links</label>
        <RemoveFieldButton readOnly={readOnly} onRemove={onRemoveField} />
      </div>
      {links.length === 0 && <div className="form-hint">No links yet</div>}
      {links.map((link) => (
        <div key={link.id} className="link-row">
          <button type="button" className="link-url nav-allowed" title={link.url} onClick={() => void open(link)}>
            {link.label || link.url}
          </button>
          <button
            type="button"
            className="icon-btn icon-btn--muted"
            title="Remove link"
            aria-label="Remove link"
            disabled={readOnly}
            onClick={() => void onRemoveLink?.(link.id, nodeId)}
          >
            <CloseIcon size={12} />
          </button>
        </div>
      ))}
      <div className="link-add">
        {[
          { value: url, set: setUrl, placeholder: "https://…" },
          { value: label, set: setLabel, placeholder: "Label (optional)" },
        ].map((f) => (
          <input
            key={f.placeholder}
            type="text"
            value={f.value}
            placeholder={f.placeholder}
            disabled={readOnly}
            onChange={(e) => f.set(e.target.value)}
            onKeyDown={onKeyDown}
          />
        ))}
        <button type="button" className="btn btn--sm" disabled={readOnly || !input} onClick={add}>
          <PlusIcon size={11} />
          {" Add Link"}
        </button>
      </div>
    </div>
  );
}
