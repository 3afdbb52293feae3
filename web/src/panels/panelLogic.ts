// Plain values shared by the side panels: the swatch colours and failure texts.

/** The eight colours every side panel offers beside its clear swatch. */
export const SWATCH_COLORS = [
  "#d68b2a",
  "#00b0c8",
  "#3d9e5f",
  "#c83030",
  "#5588bb",
  "#c97a1a",
  "#7766aa",
  "#888888",
] as const;

/** The text of a failure: its message (a command rejects with the bare text), else the fallback. */
export function failureText(err: unknown, fallback: string): string {
  const message = err instanceof Error ? err.message : typeof err === "string" ? err : "";
  return message !== "" ? message : fallback;
}
