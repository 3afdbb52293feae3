// The page-wide address of the host's media files, set while a guest workspace is
// mounted and empty otherwise.

import { hostMediaUrl, type GuestMediaBase } from "../media/mediaUrl";

let current: GuestMediaBase | null = null;

export function setGuestMediaBase(base: GuestMediaBase | null): void {
  current = base && base.base !== "" ? { base: base.base, token: base.token } : null;
}

/** The host's file of a media item; nothing outside a guest workspace. */
export function guestMediaUrl(mediaId: string): string | undefined {
  return current ? hostMediaUrl(current, mediaId) : undefined;
}
