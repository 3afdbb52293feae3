// Pasting a clipboard payload: new nodes (with links, media, size and Markdown flag),
// the edges among them and the regions, all moved by the paste offset; the pins,
// locks and minimised states carried over; one undo step for the whole paste.

import type { TesEdge, TesNode, TesRegion } from "../api/types";
import type { GraphStore } from "../store/graphStore";
import type { HistoryEntry } from "../store/history";
import { copyInput } from "../store/nodeInput";
import { PASTE_OFFSET, type ClipboardPayload } from "./payload";

export interface PasteDeps {
  /** The graph store: new records, and the pins and region flags set on their records. */
  store: Pick<
    GraphStore,
    | "addNode"
    | "addLink"
    | "addMedia"
    | "setNodeSize"
    | "setNodeRenderMarkdown"
    | "setNodePinned"
    | "setNodeExpandPinned"
    | "setRegionLocked"
    | "setRegionMinimized"
    | "addEdge"
    | "addRegion"
    | "getSnapshot"
    | "deleteNode"
    | "deleteEdge"
    | "deleteRegion"
    | "restoreNode"
    | "restoreEdge"
    | "restoreRegion"
  >;
  push: (entry: HistoryEntry) => void;
}

async function pasteNode(deps: PasteDeps, copy: TesNode): Promise<TesNode> {
  return deps.store.addNode(copyInput(copy, copy.x + PASTE_OFFSET, copy.y + PASTE_OFFSET));
}

/** Links, then media, then size and Markdown flag of one new node; its record as it then stands. */
async function fillNode(deps: PasteDeps, copy: TesNode, id: string): Promise<TesNode | undefined> {
  const { store } = deps;
  await Promise.all(copy.links.map((l) => store.addLink({ nodeId: id, url: l.url, label: l.label })));
  await Promise.all(
    copy.media.map((m) =>
      store.addMedia({
        nodeId: id,
        label: m.label,
        src: m.src,
        srcType: m.srcType,
        mediaType: m.mediaType,
        showOnCard: m.showOnCard,
      }),
    ),
  );
  if (copy.width != null || copy.height != null) await store.setNodeSize(id, copy.width, copy.height);
  if (copy.renderMarkdown === false) await store.setNodeRenderMarkdown(id, false);
  return store.getSnapshot().nodes.find((n) => n.id === id);
}

/** The copied regions' flags on the new records; they are part of the paste's one step. */
function applyRegionFlags(deps: PasteDeps, locked: readonly string[], minimized: readonly string[]) {
  for (const id of locked) deps.store.setRegionLocked(id, true).catch(() => {});
  for (const id of minimized) deps.store.setRegionMinimized(id, true).catch(() => {});
}

/** Pastes the payload; a failing step stops the paste with no undo step, keeping what was made. */
export async function handlePaste(deps: PasteDeps, payload: ClipboardPayload): Promise<void> {
  const { store } = deps;
  const created = await Promise.all(payload.nodes.map((n) => pasteNode(deps, n)));
  const newId = new Map(payload.nodes.map((n, i) => [n.id, created[i].id]));
  const filled = await Promise.all(payload.nodes.map((n, i) => fillNode(deps, n, created[i].id)));
  let nodes = created.map((n, i) => filled[i] ?? n);

  const copiedEdges = payload.edges.filter((e) => newId.has(e.sourceId) && newId.has(e.targetId));
  let edges: TesEdge[] = await Promise.all(
    copiedEdges.map((e) =>
      store.addEdge({
        sourceId: newId.get(e.sourceId)!,
        targetId: newId.get(e.targetId)!,
        sourceHandle: e.sourceHandle,
        targetHandle: e.targetHandle,
        paramValues: e.paramValues.map((v) => ({ paramDefId: v.paramDefId, value: v.value, isEnabled: v.isEnabled })),
      }),
    ),
  );
  let regions: TesRegion[] = await Promise.all(
    payload.regions.map((r) =>
      store.addRegion({
        title: r.title,
        x: r.x + PASTE_OFFSET,
        y: r.y + PASTE_OFFSET,
        width: r.width,
        height: r.height,
        color: r.color,
      }),
    ),
  );

  // The pins follow the copied nodes, also when a redo brings them back.
  const pinned: [string[], (id: string, value: boolean) => Promise<void>][] = [
    [payload.pinnedNodeIds, store.setNodePinned],
    [payload.pinnedExpandIds, store.setNodeExpandPinned],
  ];
  const applyPins = () => {
    for (const [ids, pin] of pinned)
      for (const old of ids) {
        const id = newId.get(old);
        if (id) pin(id, true).catch(() => {});
      }
  };
  applyPins();

  // The flags follow the copied region at the same place in the list.
  const flagged = (ids: string[]) => regions.filter((_, i) => ids.includes(payload.regions[i].id)).map((r) => r.id);
  const locked = () => flagged(payload.lockedRegionIds);
  const minimized = () => flagged(payload.minimizedRegionIds);
  applyRegionFlags(deps, locked(), minimized());

  deps.push({
    undo: async () => {
      await Promise.all(regions.map((r) => store.deleteRegion(r.id)));
      await Promise.all(edges.map((e) => store.deleteEdge(e.id)));
      await Promise.all(nodes.map((n) => store.deleteNode(n.id)));
    },
    redo: async () => {
      nodes = await Promise.all(nodes.map((n) => store.restoreNode(n)));
      edges = await Promise.all(edges.map((e) => store.restoreEdge(e)));
      regions = await Promise.all(regions.map((r) => store.restoreRegion(r)));
      applyPins();
      applyRegionFlags(deps, locked(), minimized());
    },
  });
}
