// The local files this user handed to the window in this session: picked in a file
// dialog, dropped, or typed into a media source field. A guest uploads only these;
// any other path of a file item names a file on the host, not on this machine.

const given = new Set<string>();

export function noteGivenPath(path: string): void {
  if (path !== "") given.add(path);
}

export function isGivenPath(path: string): boolean {
  return given.has(path);
}

/** A session starts and ends with an empty set. */
export function forgetGivenPaths(): void {
  given.clear();
}
