// The audio player's time texts.

/** Minutes, a colon and two-digit seconds, both rounded down; "0:00" when not finite. */
export function formatPlayTime(seconds: number): string {
  if (!Number.isFinite(seconds)) return "0:00";
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
