// The bottom bar: file name, counts, unsaved steps and zoom.

export interface StatusBarProps {
  nodeCount: number;
  edgeCount: number;
  regionCount: number;
  savePath: string | null;
  undoCount: number;
  zoom?: number;
}

/** The last segment of a save path, split at either slash; "Unsaved" without one. */
export function fileNameOf(savePath: string | null): string {
  if (!savePath) return "Unsaved";
  const parts = savePath.split(/[\\/]/);
  return parts[parts.length - 1];
}

export function zoomText(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

export function StatusBar({ nodeCount, edgeCount, regionCount, savePath, undoCount, zoom }: StatusBarProps) {
  return (
    <div className="status-bar">
      <span className="status-bar__file" title={savePath ?? undefined}>
        {fileNameOf(savePath)}
      </span>
      <span className="status-bar__sep" />
      <span className="status-bar__stat">{nodeCount} nodes</span>
      <span className="status-bar__dot">·</span>
      <span className="status-bar__stat">{edgeCount} edges</span>
      <span className="status-bar__dot">·</span>
      <span className="status-bar__stat">{regionCount} regions</span>
      {undoCount > 0 && (
        <>
          <span className="status-bar__sep" />
          <span className="status-bar__undo">↩ {undoCount} unsaved</span>
        </>
      )}
      {zoom != null && (
        <>
          <span className="status-bar__sep" />
          <span className="status-bar__stat">{zoomText(zoom)}</span>
        </>
      )}
    </div>
  );
}
