// File names proposed for graph files and exports, and the graph-file dialog filter.

import type { DialogFilter } from "../shell/shell";

export const GRAPH_FILE_EXTENSION = ".tessarin";

/** The one filter of the graph-file dialogs. */
export const GRAPH_FILE_FILTERS: DialogFilter[] = [{ name: "Tessarin", extensions: ["tessarin"] }];

/** A name made safe for a file name: each of \ / : * ? " < > | becomes "_", then trimmed. */
export function fileStem(name: string | null | undefined, fallback = "My Graph"): string {
  const stem = (name ?? "").replace(/[\\/:*?"<>|]/g, "_").trim();
  return stem === "" ? fallback : stem;
}

/** A chosen save path with ".tessarin" appended unless it already ends so (case-sensitive). */
export function withGraphExtension(path: string): string {
  return path.endsWith(GRAPH_FILE_EXTENSION) ? path : path + GRAPH_FILE_EXTENSION;
}

/** The last component of a path, split at both "/" and "\\". */
export function lastComponent(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

/** The name a graph file gives its tab: its last component without a final ".tessarin" (any case). */
export function graphFileBase(path: string): string {
  return lastComponent(path).replace(/\.tessarin$/i, "");
}
