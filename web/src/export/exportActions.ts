// The four exports of the File menu, reporting through the workspace's toast.

import { nativeApi } from "../api/nativeApi";
import type { NodeParamDef, TesEdge, TesNode } from "../api/types";
import { fileStem, lastComponent } from "../files/fileStem";
import { failureText } from "../project/saveProject";
import { saveDialog, writeClipboardText } from "../shell/shell";
import { csvPaths, edgesCsv, nodesCsv } from "./csv";
import { renderPng } from "./png";
import { dotText, mermaidText } from "./textGraphs";

export interface ExportContext {
  nodes: readonly TesNode[];
  edges: readonly TesEdge[];
  paramDefs: readonly NodeParamDef[];
  /** The active tab's name; none without an active tab. */
  tabName: string | null;
  /** ms null keeps the toast until the next one replaces it. */
  showToast: (msg: string, ok: boolean, ms?: number | null) => void;
}

const CSV_OK_MS = 2800;
const exportStem = (ctx: ExportContext) => fileStem(ctx.tabName, "graph");
const failed = (ctx: ExportContext, err: unknown) => ctx.showToast("Export failed: " + failureText(err), false);

export async function exportCsv(ctx: ExportContext): Promise<void> {
  // The texts are the lists as they are now, before the dialog opens.
  const nodesText = nodesCsv(ctx.nodes, ctx.paramDefs);
  const edgesText = edgesCsv(ctx.edges);
  const answer = await saveDialog({
    title: "Export CSV (writes a -nodes and -edges file)",
    defaultPath: exportStem(ctx) + "-nodes.csv",
    filters: [{ name: "CSV", extensions: ["csv"] }],
  });
  if (!answer) return;
  const { nodesPath, edgesPath } = csvPaths(answer);
  try {
    await nativeApi.writeTextFile(nodesPath, nodesText);
    await nativeApi.writeTextFile(edgesPath, edgesText);
    ctx.showToast(`Exported ${lastComponent(nodesPath)} + ${lastComponent(edgesPath)}`, true, CSV_OK_MS);
  } catch (err) {
    failed(ctx, err);
  }
}

export async function exportPng(ctx: ExportContext): Promise<void> {
  const element = document.querySelector<HTMLElement>(".graph-canvas");
  if (!element) return;
  const answer = await saveDialog({
    title: "Export PNG",
    defaultPath: exportStem(ctx) + ".png",
    filters: [{ name: "PNG Image", extensions: ["png"] }],
  });
  if (!answer) return;
  const path = answer.endsWith(".png") ? answer : answer + ".png";
  ctx.showToast("Exporting…", true, null);
  try {
    await nativeApi.writeBinaryFile(path, await renderPng(element));
    ctx.showToast("Exported " + lastComponent(path), true);
  } catch (err) {
    failed(ctx, err);
  }
}

async function copyText(ctx: ExportContext, text: string, done: string): Promise<void> {
  try {
    await writeClipboardText(text);
    ctx.showToast(done, true);
  } catch (err) {
    failed(ctx, err);
  }
}

export const exportMermaid = (ctx: ExportContext) =>
  copyText(ctx, mermaidText(ctx.nodes, ctx.edges), "Mermaid diagram copied to clipboard");

export const exportDot = (ctx: ExportContext) =>
  copyText(ctx, dotText(ctx.nodes, ctx.edges), "DOT graph copied to clipboard");
