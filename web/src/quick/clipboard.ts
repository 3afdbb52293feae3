// Clipboard text for the text-field menu: the desktop shell's clipboard first,
// the page's own as the fallback.

import { readClipboardText as shellRead, writeClipboardText } from "../shell/shell";

/** Writes the text; when both clipboards fail, nothing more happens. */
export async function copyText(text: string): Promise<void> {
  try {
    await writeClipboardText(text);
  } catch {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Neither clipboard took it.
    }
  }
}

/** The clipboard's text; the empty text when neither clipboard gives any. */
export async function readClipboardText(): Promise<string> {
  try {
    const text = await shellRead();
    if (typeof text === "string") return text;
  } catch {
    // Try the page's clipboard.
  }
  try {
    return await navigator.clipboard.readText();
  } catch {
    return "";
  }
}
