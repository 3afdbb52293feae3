// The save dialog of graph files, shared by Save As, saving before a close and
// saving before quitting.

import { fileStem, GRAPH_FILE_EXTENSION, GRAPH_FILE_FILTERS, withGraphExtension } from "../files/fileStem";
import { saveDialog } from "../shell/shell";

/** Asks where to save the project of that name: the chosen path with the graph extension, or null. */
export async function askGraphSavePath(tabName: string | null | undefined): Promise<string | null> {
  const answer = await saveDialog({
    title: "Save Graph",
    defaultPath: fileStem(tabName) + GRAPH_FILE_EXTENSION,
    filters: GRAPH_FILE_FILTERS,
  });
  return answer ? withGraphExtension(answer) : null;
}
