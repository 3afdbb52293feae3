// The desktop shell's own operations: file dialogs, clipboard text, the opener,
// the window's close request, file drops and the URL form of local files.

import { noteGivenPath } from "./givenPaths";
import { invoke, listen, type Unlisten } from "./bridge";

export { invoke, listen } from "./bridge";
export type { EventCallback, Unlisten } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The native open dialog: a path, a list of paths (multiple), or null when cancelled. */
export async function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  const chosen = await invoke<string | string[] | null>("shell:dialog_open", options);
  // The user handed these files to the window: a guest may upload them.
  if (typeof chosen === "string") noteGivenPath(chosen);
  else chosen?.forEach(noteGivenPath);
  return chosen;
}

/** The native save dialog: the chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke("shell:dialog_save", options);
}

export function readClipboardText(): Promise<string | null> {
  return invoke("shell:clipboard_read_text", {});
}

/** Writes clipboard text; the desktop clipboard keeps no label, so a given one is not sent. */
export async function writeClipboardText(text: string, _label?: string): Promise<void> {
  await invoke("shell:clipboard_write_text", { text });
}

const OPENABLE_SCHEME = /^(https?|mailto):/i;

/**
 * The address as the opener gets it: http, https and mailto only, the scheme in
 * lower case; null for anything else. Addresses come from graph files, session
 * peers and note links, so the page decides before the shell is asked.
 */
export function openableUrl(url: string): string | null {
  const m = OPENABLE_SCHEME.exec(url);
  return m ? m[1].toLowerCase() + url.slice(m[1].length) : null;
}

/** Opens a link with the system's default program; other schemes are refused here. */
export async function openExternalUrl(url: string): Promise<void> {
  const openable = openableUrl(url);
  if (openable === null) throw "Not allowed to open url " + url;
  await invoke("shell:open_url", { url: openable });
}

/**
 * Asks the opener to open a local file with its default program. The shell grants
 * the page no such operation, so the call is refused and the refusal reaches the caller.
 */
export async function openExternalPath(path: string): Promise<void> {
  await invoke("shell:open_path", { path });
}

export async function destroyWindow(): Promise<void> {
  await invoke("shell:window_destroy", {});
}

export interface CloseRequestEvent {
  /** Keeps the window open; without it the window is destroyed once the handlers are done. */
  preventDefault(): void;
}

type CloseHandler = (event: CloseRequestEvent) => void | Promise<void>;

const closeHandlers = new Set<{ handler: CloseHandler }>();
// Set while the page has the close request: the event listener and the shell's switch.
let closeSetup: Promise<Unlisten> | null = null;

async function onNativeCloseRequest(): Promise<void> {
  let prevented = false;
  const event: CloseRequestEvent = {
    preventDefault() {
      prevented = true;
    },
  };
  for (const entry of [...closeHandlers]) {
    try {
      await entry.handler(event);
    } catch (err) {
      // A handler that fails must not make the window impossible to close.
      console.error("Close request handler failed:", err);
    }
  }
  if (!prevented) await destroyWindow();
}

async function takeCloseRequest(): Promise<Unlisten> {
  const unlisten = await listen("shell:close-requested", () => {
    void onNativeCloseRequest().catch((err) => console.error("Closing the window failed:", err));
  });
  try {
    await invoke("shell:close_handler", { enabled: true });
  } catch (err) {
    unlisten();
    throw err;
  }
  return unlisten;
}

function releaseCloseRequest(): void {
  const setup = closeSetup;
  closeSetup = null;
  void setup
    ?.then((unlisten) => {
      unlisten();
      return invoke("shell:close_handler", { enabled: false });
    })
    .catch((err) => console.error("Releasing the close request failed:", err));
}

/**
 * Offers the window's close request to the handler. While at least one handler is
 * registered the shell keeps the window open on close and asks the page instead.
 */
export async function onCloseRequested(handler: CloseHandler): Promise<Unlisten> {
  const entry = { handler };
  closeHandlers.add(entry);
  if (!closeSetup) closeSetup = takeCloseRequest();
  const setup = closeSetup;
  try {
    await setup;
  } catch (err) {
    closeHandlers.delete(entry);
    if (closeSetup === setup) closeSetup = null;
    throw err;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    closeHandlers.delete(entry);
    if (closeHandlers.size === 0) releaseCloseRequest();
  };
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: PhysicalPosition }
  | { type: "over"; paths: string[]; position: PhysicalPosition }
  | { type: "drop"; paths: string[]; position: PhysicalPosition }
  | { type: "leave" };

interface DragPayload {
  paths?: string[];
  position?: PhysicalPosition;
}

/** File drags over the window: enter, over, drop (full paths, physical pixels) and leave. */
export async function onDragDropEvent(cb: (event: DragDropEvent) => void): Promise<Unlisten> {
  const withPaths = (type: "enter" | "over" | "drop") => (p: DragPayload | null) => {
    const paths = p?.paths ?? [];
    if (type === "drop") paths.forEach(noteGivenPath);
    cb({ type, paths, position: p?.position ?? { x: 0, y: 0 } });
  };
  const unlistens = await Promise.all([
    listen<DragPayload | null>("shell:drag-enter", withPaths("enter")),
    listen<DragPayload | null>("shell:drag-over", withPaths("over")),
    listen<DragPayload | null>("shell:drag-drop", withPaths("drop")),
    listen("shell:drag-leave", () => cb({ type: "leave" })),
  ]);
  return () => unlistens.forEach((u) => u());
}

/** The URL under which the page can load a local file (pictures, video, audio). */
export function localFileUrl(path: string): string {
  return "tessarin-file://localhost/" + encodeURIComponent(path);
}
