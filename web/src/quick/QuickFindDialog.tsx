// Finding a node by typing: the matches of the query, one of them active, and the
// chosen one handed back for the workspace to open.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import type { TesNode } from "../api/types";
import { useFollowingState } from "../util/useFollowingState";
import { useLatest } from "../util/useLatest";
import { displayLabel } from "../canvas/nodeHelpers";
import { SearchIcon } from "../icons/icons";
import { useSettings } from "../settings/SettingsProvider";
import { quickFindResults } from "./quickFind";

export interface QuickFindDialogProps {
  nodes: readonly TesNode[];
  onSelect: (node: TesNode) => void;
  onClose: () => void;
}

interface Active {
  /** The ids of the result list the index is for. */
  key: string;
  index: number;
}

const firstOfNewList = (active: Active, key: string): Active => (active.key === key ? active : { key, index: 0 });

export function QuickFindDialog({ nodes, onSelect, onClose }: QuickFindDialogProps) {
  const { getNodeColor } = useSettings();
  const [query, setQuery] = useState("");
  const results = useMemo(() => quickFindResults(nodes, query), [nodes, query]);
  // The first result becomes active whenever the list holds other nodes.
  const resultKey = results.map((n) => n.id).join("\n");
  const [active, update] = useFollowingState(() => ({ key: resultKey, index: 0 }), resultKey, firstOfNewList);
  const { index } = active;
  const listRef = useRef<HTMLUListElement>(null);
  const close = useLatest(onClose);

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [close]);

  useEffect(() => {
    const item = listRef.current?.children[index] as HTMLElement | undefined;
    item?.scrollIntoView?.({ block: "nearest" });
  }, [index, resultKey]);

  const move = (to: number) => update(() => ({ key: resultKey, index: to }));
  const choose = (node: TesNode | undefined) => {
    if (!node) return;
    onSelect(node);
    onClose();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      move(Math.min(index + 1, Math.max(results.length - 1, 0)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      move(Math.max(index - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      choose(results[index]);
    }
  };

  return createPortal(
    <div
      className="quick-find-overlay"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="quick-find-dialog" role="dialog" aria-modal="true" aria-label="Quick find">
        <div className="quick-find-input-row">
          <span className="quick-find-icon">
            <SearchIcon />
          </span>
          <input
            className="quick-find-input"
            placeholder="Find node…"
            autoComplete="off"
            autoFocus
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onKeyDown={onKeyDown}
          />
        </div>
        {results.length > 0 && (
          <ul className="quick-find-list" ref={listRef}>
            {results.map((node, i) => (
              <li
                key={node.id}
                className={i === index ? "quick-find-item quick-find-item--active" : "quick-find-item"}
                onMouseMove={() => i !== index && move(i)}
                onClick={() => choose(node)}
              >
                <span className="quick-find-dot" style={{ background: getNodeColor(node) }} />
                <span className="quick-find-title">{displayLabel(node)}</span>
                {node.eventDate && <span className="quick-find-date">{node.eventDate}</span>}
              </li>
            ))}
          </ul>
        )}
        {results.length === 0 && query.trim() !== "" && <div className="quick-find-empty">No matches</div>}
      </div>
    </div>,
    document.body,
  );
}
