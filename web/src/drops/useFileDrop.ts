// The workspace's drops: files from the desktop shell's drag events, links from the
// page's own drag events. Reports whether a droppable drag is over the canvas.

import { useEffect, useState, type RefObject } from "react";
import type { TesNode, TesRegion } from "../api/types";
import { useLatest } from "../util/useLatest";
import { onDragDropEvent, type DragDropEvent } from "../shell/shell";
import { runDrop, type DropDeps } from "./dropActions";
import { dropStep, dropTargetOf, linkOf, pagePoint, type Point } from "./dropPlan";

export interface FileDropInputs {
  /** False in a read-only workspace. */
  enabled: boolean;
  /** The canvas's conversion from page to canvas coordinates, once it exists. */
  convert: RefObject<((p: Point) => Point) | null>;
  /** The canvas's root element: points inside it are on the canvas. */
  root: RefObject<HTMLElement | null>;
  nodes: readonly TesNode[];
  regions: readonly TesRegion[];
  deps: DropDeps;
}

const ids = (items: readonly { id: string }[]) => new Set(items.map((i) => i.id));

export function useFileDrop(inputs: FileDropInputs): boolean {
  const latest = useLatest(inputs);
  const [dropActive, setDropActive] = useState(false);

  useEffect(() => {
    const targetAt = (at: Point) => {
      const p = latest.current;
      return dropTargetOf(document.elementFromPoint(at.x, at.y), p.root.current, ids(p.nodes), ids(p.regions));
    };
    // Drops with their target, at one canvas point, when the drop is allowed at all.
    const drop = (at: Point, sources: string[], srcType: "file" | "url") => {
      const p = latest.current;
      const target = targetAt(at);
      const convert = p.convert.current;
      if (!p.enabled || !target || !convert) return;
      const steps = sources.map((src) => dropStep(target, src, srcType));
      void runDrop(p.deps, steps, convert(at), target.kind === "region");
    };

    const onShell = (e: DragDropEvent) => {
      if (e.type === "enter" || e.type === "over") {
        if (latest.current.enabled) setDropActive(true);
        return;
      }
      setDropActive(false);
      if (e.type === "drop") drop(pagePoint(e.position, window.devicePixelRatio), e.paths, "file");
    };

    const carriesLink = (types: readonly string[]) =>
      !types.includes("Files") && (types.includes("text/uri-list") || types.includes("text/plain"));
    const onDragOver = (e: DragEvent) => {
      const types = Array.from(e.dataTransfer?.types ?? []);
      if (!carriesLink(types) || !latest.current.enabled) return;
      if (!targetAt({ x: e.clientX, y: e.clientY })) return;
      e.preventDefault();
      setDropActive(true);
    };
    const onDragEnd = () => setDropActive(false);
    const onDrop = (e: DragEvent) => {
      const data = e.dataTransfer;
      if (!data || Array.from(data.types).includes("Files")) return;
      const link = linkOf(data.getData("text/uri-list"), data.getData("text/plain"));
      const at = { x: e.clientX, y: e.clientY };
      if (!link || !targetAt(at)) return;
      e.preventDefault();
      setDropActive(false);
      drop(at, [link], "url");
    };

    let live = true;
    let unlisten: (() => void) | null = null;
    onDragDropEvent(onShell).then(
      (u) => (live ? (unlisten = u) : u()),
      (err: unknown) => console.error("File drops are not available:", err),
    );
    document.addEventListener("dragenter", onDragOver);
    document.addEventListener("dragover", onDragOver);
    document.addEventListener("dragleave", onDragEnd);
    document.addEventListener("dragend", onDragEnd);
    document.addEventListener("drop", onDrop);
    return () => {
      live = false;
      unlisten?.();
      document.removeEventListener("dragenter", onDragOver);
      document.removeEventListener("dragover", onDragOver);
      document.removeEventListener("dragleave", onDragEnd);
      document.removeEventListener("dragend", onDragEnd);
      document.removeEventListener("drop", onDrop);
    };
  }, [latest]);

  return dropActive;
}
