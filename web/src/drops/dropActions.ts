// Carrying out a drop: each item joins its card or becomes a new card with one media
// item, each one undo step; a failing item shows a toast and the others go on.

import type { AddMediaInput, NodeMedia, TesNode } from "../api/types";
import type { HistoryEntry } from "../store/history";
import type { GraphStore } from "../store/graphStore";
import { fileNameOf } from "../files/fileKinds";
import { DROP_FAILED, droppedCardPosition, type DropStep, type Point } from "./dropPlan";

export interface DropDeps {
  store: Pick<GraphStore, "addNode" | "addMedia" | "deleteNode" | "restoreNode">;
  /** The item actions' add-media operation, which records its own undo step. */
  addMedia: (input: AddMediaInput) => Promise<NodeMedia>;
  push: (entry: HistoryEntry) => void;
  toast: (msg: string, ok: boolean) => void;
}

async function createCard(deps: DropDeps, step: DropStep & { join: null }, at: Point): Promise<void> {
  const { store } = deps;
  const title = step.kind === "file" ? step.label || fileNameOf(step.src) : "";
  const node = await store.addNode({ title, x: at.x, y: at.y, paramValues: [], kind: step.kind });
  const media = await store.addMedia({
    nodeId: node.id,
    label: step.label,
    src: step.src,
    srcType: step.srcType,
    mediaType: step.kind,
    showOnCard: true,
  });
  const created: TesNode = { ...node, media: [media] };
  deps.push({ undo: () => store.deleteNode(node.id), redo: () => store.restoreNode(created) });
}

/** Runs the steps in order at one canvas point; the index of new cards counts every success. */
export async function runDrop(deps: DropDeps, steps: DropStep[], point: Point, overRegion: boolean): Promise<void> {
  let index = 0;
  for (const step of steps) {
    try {
      if (step.join !== null) {
        const { join, label, src, srcType, mediaType } = step;
        await deps.addMedia({ nodeId: join, label, src, srcType, mediaType, showOnCard: true });
      } else {
        await createCard(deps, step, droppedCardPosition(point, overRegion, index));
      }
      index += 1;
    } catch (err) {
      console.error("Dropped item not added:", err);
      deps.toast(DROP_FAILED, false);
    }
  }
}
