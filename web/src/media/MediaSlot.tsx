// One media item in a card: picture, video or audio player, with its Expand button.

import { useCallback } from "react";
import type { NodeMedia } from "../api/types";
import { useSession } from "../session/SessionProvider";
import { AudioPlayer } from "./AudioPlayer";
import { ImageView, VideoView } from "./ImageView";
import { mediaUrlOf } from "./mediaUrl";
import { usePlayableUrl } from "./usePlayableUrl";
import type { CardMedia } from "./useCardMedia";

/** The address of an item for this workspace. */
export function useMediaUrl(item: NodeMedia): string {
  return mediaUrlOf(item, useSession().guest);
}

export function MediaSlot({ item, media }: { item: NodeMedia; media: Pick<CardMedia, "register" | "expand"> }) {
  const url = useMediaUrl(item);
  const playable = usePlayableUrl(item.mediaType === "video" || item.mediaType === "audio" ? url : "");
  const { register, expand } = media;
  const mediaRef = useCallback((el: HTMLMediaElement | null) => register(item.id, el), [register, item.id]);
  let view = null;
  if (item.mediaType === "image") view = <ImageView key={url} url={url} />;
  else if (item.mediaType === "video") view = <VideoView key={url} url={playable} mediaRef={mediaRef} />;
  else if (item.mediaType === "audio")
    view = <AudioPlayer key={url} url={playable} label={item.label || null} mediaRef={mediaRef} />;
  return (
    <div className="node-media-slot">
      {view}
      <button
        type="button"
        className="node-media-expand nodrag nopan"
        title="Expand"
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          expand(item, playable ?? url);
        }}
      >
        ⤢
      </button>
    </div>
  );
}
