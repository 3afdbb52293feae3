// Shown while no tab is open: start a project, open one, or pick a recent one.

import { useEffect, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import type { RecentProjectInfo } from "../api/types";
import { AppMark } from "../icons/AppMark";
import { openDialog } from "../shell/shell";
import { useTabs } from "../tabs/TabsProvider";

const LOCATE_FILTERS = [{ name: "Tessarin Project", extensions: ["tessarin"] }];

function Chevron() {
  return (
    <svg className="start-screen__chevron" width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
      <path d="M4 2l4 4-4 4" fill="none" stroke="currentColor" strokeWidth="1.5" />
    </svg>
  );
}

export function missingNote(count: number): string | null {
  if (count <= 0) return null;
  if (count === 1) return "1 recent project could not be found (moved or deleted).";
  return `${count} recent projects could not be found (moved or deleted).`;
}

export function StartScreen({ onNewProject, onOpenProject }: { onNewProject: () => void; onOpenProject: () => void }) {
  const { tabs, switchTab } = useTabs();
  const [recent, setRecent] = useState<RecentProjectInfo[]>([]);
  const [loadingPath, setLoadingPath] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    nativeApi.getRecentProjects().then(
      (list) => live && setRecent(list),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  const savedTabs = tabs.filter((t) => t.savePath);
  const openPaths = new Set(savedTabs.map((t) => t.savePath));
  const rows = recent.filter((r) => !openPaths.has(r.path));
  const missingCount = rows.filter((r) => r.missing).length;
  const busy = loadingPath !== null;

  const open = (row: RecentProjectInfo) => {
    if (busy || row.missing) return;
    setLoadingPath(row.path);
    nativeApi.openPathAsTab(row.path).catch(() => setLoadingPath(null));
  };
  const remove = (row: RecentProjectInfo) => {
    if (busy) return;
    nativeApi.removeRecentProject(row.path).catch(() => {});
    setRecent((list) => list.filter((r) => r.path !== row.path));
  };
  const locate = async (row: RecentProjectInfo) => {
    if (busy) return;
    const chosen = await openDialog({ multiple: false, filters: LOCATE_FILTERS }).catch(() => null);
    if (typeof chosen !== "string") return;
    setLoadingPath(row.path);
    try {
      await nativeApi.openPathAsTab(chosen);
      await nativeApi.removeRecentProject(row.path);
    } catch {
      setLoadingPath(null);
    }
  };

  const note = missingNote(missingCount);
  return (
    <div className="start-screen">
      <div className="start-screen__panel">
        <header className="start-screen__header">
          <AppMark size={22} />
          <h1 className="start-screen__title">Tessarin</h1>
        </header>
        <div className="start-screen__columns">
          <section className="start-screen__column start-screen__column--start">
            <h2>Start</h2>
            <button type="button" className="btn btn--primary" onClick={onNewProject}>
              New Project
            </button>
            <button type="button" className="btn" onClick={onOpenProject}>
              Open Project…
            </button>
          </section>
          <section className="start-screen__column start-screen__column--recent">
            <h2>Recent</h2>
            {savedTabs.length + rows.length === 0 ? (
              <p className="start-screen__empty">No recent projects</p>
            ) : (
              <ul className="start-screen__recent-list">
                {savedTabs.map((t) => (
                  <li key={"tab:" + t.id}>
                    <button
                      type="button"
                      className="start-screen__recent-row start-screen__recent-row--open"
                      title={t.savePath ?? t.name}
                      onClick={() => switchTab(t.id).catch(() => {})}
                    >
                      <span className="start-screen__dot" />
                      <span className="start-screen__name">{t.name}</span>
                      <span className="start-screen__path">{t.savePath}</span>
                      <Chevron />
                    </button>
                  </li>
                ))}
                {rows.map((r) => (
                  <li key={r.path} className="start-screen__recent-item">
                    <button
                      type="button"
                      className={
                        "start-screen__recent-row" +
                        (loadingPath === r.path ? " start-screen__recent-row--loading" : "") +
                        (r.missing ? " start-screen__recent-row--missing" : "")
                      }
                      disabled={busy || r.missing}
                      title={r.missing ? "File not found: " + r.path : r.path}
                      onClick={() => open(r)}
                    >
                      <span className="start-screen__dot start-screen__dot--dim" />
                      <span className="start-screen__name">{r.name}</span>
                      {r.missing ? (
                        <span className="start-screen__badge">Not found</span>
                      ) : (
                        <>
                          <span className="start-screen__path">{r.path}</span>
                          <Chevron />
                        </>
                      )}
                    </button>
                    {r.missing && (
                      <button
                        type="button"
                        className="icon-btn start-screen__action"
                        title="Locate the moved file"
                        aria-label="Locate the moved file"
                        disabled={busy}
                        onClick={() => void locate(r)}
                      >
                        <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
                          <circle cx="5" cy="5" r="3.5" fill="none" stroke="currentColor" strokeWidth="1.5" />
                          <path d="M7.5 7.5L11 11" stroke="currentColor" strokeWidth="1.5" />
                        </svg>
                      </button>
                    )}
                    <button
                      type="button"
                      className="icon-btn start-screen__action"
                      title="Remove from recents"
                      aria-label="Remove from recents"
                      disabled={busy}
                      onClick={() => remove(r)}
                    >
                      <svg
                        width="10"
                        height="10"
                        viewBox="0 0 10 10"
                        aria-hidden="true"
                        stroke="currentColor"
                        strokeWidth="1.5"
                      >
                        <path d="M1 1l8 8M9 1L1 9" />
                      </svg>
                    </button>
                  </li>
                ))}
              </ul>
            )}
            {note && <p className="start-screen__note">{note}</p>}
          </section>
        </div>
      </div>
    </div>
  );
}
