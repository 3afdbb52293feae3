// The row of open tabs: switch, rename by double click, close, and a button
// for a new project. Dirty tabs show "●".

import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { TabInfo } from "../api/types";
import { useTabs } from "./TabsProvider";

function ignore(err: unknown) {
  console.error("Tab operation failed:", err);
}

function PlusIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 16 16" aria-hidden="true" fill="currentColor">
      <path d="M7 2h2v5h5v2H9v5H7V9H2V7h5z" />
    </svg>
  );
}

function CrossIcon() {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" stroke="currentColor" strokeWidth="1.5">
      <path d="M1 1l8 8M9 1L1 9" />
    </svg>
  );
}

function RenameInput({ tab, onDone }: { tab: TabInfo; onDone: () => void }) {
  const { renameTab } = useTabs();
  const [text, setText] = useState(tab.name);
  const input = useRef<HTMLInputElement>(null);
  // Enter and Escape end the editing; the blur that follows must send nothing more.
  const finished = useRef(false);

  useEffect(() => {
    const timer = setTimeout(() => input.current?.select(), 10);
    return () => clearTimeout(timer);
  }, []);

  const commit = () => {
    if (finished.current) return;
    finished.current = true;
    const name = text.trim();
    if (name !== "" && name !== tab.name) renameTab(tab.id, name).catch(ignore);
    onDone();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") commit();
    else if (e.key === "Escape") {
      finished.current = true;
      onDone();
    }
  };
  return (
    <input
      ref={input}
      className="tab-bar__rename-input"
      value={text}
      autoFocus
      onChange={(e) => setText(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={commit}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
    />
  );
}

export function TabBar({ onNewTab }: { onNewTab: () => void }) {
  const { tabs, switchTab, closeTabAsked } = useTabs();
  const [editing, setEditing] = useState<string | null>(null);

  return (
    <div className="tab-bar" role="tablist">
      {tabs.map((tab) => (
        <div
          key={tab.id}
          role="tab"
          aria-selected={tab.isActive}
          className={"tab-bar__tab" + (tab.isActive ? " tab-bar__tab--active" : "")}
          title={tab.savePath || tab.name}
          onClick={() => {
            if (!tab.isActive) switchTab(tab.id).catch(ignore);
          }}
          onDoubleClick={() => setEditing(tab.id)}
        >
          {editing === tab.id ? (
            <RenameInput tab={tab} onDone={() => setEditing(null)} />
          ) : (
            <span className="tab-bar__tab-name">{tab.name}</span>
          )}
          {tab.dirty && (
            <span className="tab-bar__dirty" title="Unsaved changes">
              ●
            </span>
          )}
          <button
            type="button"
            className="icon-btn tab-bar__close"
            title="Close tab"
            aria-label="Close tab"
            onClick={(e) => {
              e.stopPropagation();
              closeTabAsked(tab.id).catch(ignore);
            }}
            onDoubleClick={(e) => e.stopPropagation()}
          >
            <CrossIcon />
          </button>
        </div>
      ))}
      <button
        type="button"
        className="icon-btn tab-bar__new"
        title="New project"
        aria-label="New project"
        onClick={onNewTab}
      >
        <PlusIcon />
      </button>
    </div>
  );
}
