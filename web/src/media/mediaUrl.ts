// The address a card loads a media item from: the host's media route in a guest
// workspace, the local-file URL form for files on this machine, the address
// itself for links; with the item's revision stamp when it has one.

import type { NodeMedia } from "../api/types";
import { localFileUrl } from "../shell/shell";
import { mediaRevisionQuery } from "../store/mediaRevision";

/** Where a guest workspace fetches the host's media files. */
export interface GuestMediaBase {
  base: string;
  token: string;
}

export function hostMediaUrl(guest: GuestMediaBase, mediaId: string): string {
  return (
    guest.base.replace(/\/+$/, "") +
    "/api/media/" +
    encodeURIComponent(mediaId) +
    "/file?token=" +
    encodeURIComponent(guest.token)
  );
}

export function mediaUrlOf(
  item: Pick<NodeMedia, "id" | "src" | "srcType">,
  guest: GuestMediaBase | null = null,
): string {
  const url = item.srcType === "file" ? (guest ? hostMediaUrl(guest, item.id) : localFileUrl(item.src)) : item.src;
  const revision = mediaRevisionQuery(item.id);
  if (revision === "") return url;
  return url + (url.includes("?") ? "&" : "?") + revision;
}
