// Revision stamps of media items, for the whole page: a media view appends the
// stamp to a file's URL so that a replaced file is fetched again, not taken from
// the web view's cache.

const stamps = new Map<string, number>();

export function stampMedia(mediaId: string, time: number = Date.now()): void {
  stamps.set(mediaId, time);
}

/** "_cb=" and the time of the item's last add or update; empty for an item never stamped. */
export function mediaRevisionQuery(mediaId: string): string {
  const t = stamps.get(mediaId);
  return t === undefined ? "" : `_cb=${t}`;
}
