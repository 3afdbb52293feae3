// A file card's preview: the picture, the first PDF page, the head of a text
// file or an office thumbnail, else the file-type icon; with its Open button.

import { useEffect, useState, type ReactNode } from "react";
import { nativeApi } from "../api/nativeApi";
import type { NodeMedia } from "../api/types";
import { FileIcon } from "../files/FileIcon";
import { fileBadge } from "../files/fileKinds";
import { renderMarkdownBlocks } from "../markdown/markdown";
import { useSession } from "../session/SessionProvider";
import { openExternalPath, openExternalUrl } from "../shell/shell";
import { mediaUrlOf } from "./mediaUrl";
import { renderPdfThumbnail } from "./pdfThumbnail";
import { previewKey, previewName, previewSourceOf, type PreviewSource } from "./previewPlan";

type Loaded = { picture: string } | { text: string; markdown: boolean };

/** Loads what the source shows; null when it shows the icon. Failures are silent. */
async function loadPreview(source: PreviewSource, keep: (url: string) => void): Promise<Loaded | null> {
  switch (source.kind) {
    case "pdf": {
      const doc = "path" in source ? { data: new Uint8Array(await nativeApi.readLocalFile(source.path)) } : source;
      return { picture: await renderPdfThumbnail(doc) };
    }
    case "text": {
      const text = await nativeApi.readTextFileHead(source.path, 4000);
      return text.trim() === "" ? null : { text, markdown: source.markdown };
    }
    case "office": {
      const bytes = await nativeApi.extractOfficeThumbnail(source.path);
      if (!bytes || bytes.length === 0) return null;
      const url = URL.createObjectURL(new Blob([new Uint8Array(bytes)]));
      keep(url);
      return { picture: url };
    }
    default:
      return null;
  }
}

/** The loaded preview of the current source; a result for an older source is dropped. */
function useLoadedPreview(source: PreviewSource): Loaded | null {
  const key = previewKey(source);
  const [loaded, setLoaded] = useState<{ key: string; value: Loaded } | null>(null);
  useEffect(() => {
    let live = true;
    const urls: string[] = [];
    const keep = (url: string) => (live ? urls.push(url) : URL.revokeObjectURL(url));
    loadPreview(JSON.parse(key) as PreviewSource, keep).then(
      (value) => {
        if (live && value) setLoaded({ key, value });
      },
      () => {},
    );
    return () => {
      live = false;
      urls.forEach((u) => URL.revokeObjectURL(u));
    };
  }, [key]);
  return loaded?.key === key ? loaded.value : null;
}

function Icon({ name }: { name: string }) {
  return (
    <div className="file-preview__icon">
      <FileIcon name={name} size={40} />
      <span className="file-preview__ext">{fileBadge(name)}</span>
    </div>
  );
}

export function FilePreview({
  item,
  url,
  showThumbnail,
  guest,
}: {
  item: NodeMedia;
  url: string;
  showThumbnail: boolean;
  guest: boolean;
}) {
  const name = previewName(item);
  const source = previewSourceOf(item, url, showThumbnail, guest);
  const loaded = useLoadedPreview(source);
  const [failedImage, setFailedImage] = useState<string | null>(null);

  let body: ReactNode = <Icon name={name} />;
  if (source.kind === "image" && failedImage !== source.url)
    body = (
      <img
        className="file-preview__img"
        src={source.url}
        alt=""
        draggable={false}
        onError={() => setFailedImage(source.url)}
      />
    );
  else if (loaded && "picture" in loaded)
    body = <img className="file-preview__img" src={loaded.picture} alt="" draggable={false} />;
  else if (loaded)
    body = (
      <div className="file-preview__text">{loaded.markdown ? renderMarkdownBlocks(loaded.text) : loaded.text}</div>
    );

  const local = item.srcType === "file";
  const open = () => {
    const opening = local ? openExternalPath(item.src) : openExternalUrl(item.src);
    opening.catch((err: unknown) => console.error("Opening the file failed:", err));
  };
  return (
    <div className="file-preview">
      {body}
      {!(local && guest) && (
        <button
          type="button"
          className="file-preview__open nodrag nopan"
          title="Open file"
          onMouseDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            open();
          }}
        >
          ↗
        </button>
      )}
    </div>
  );
}

/** The preview of a file card's item at its address in this workspace. */
export function CardFilePreview({ item, showThumbnail }: { item: NodeMedia; showThumbnail: boolean }) {
  const guest = useSession().guest;
  return <FilePreview item={item} url={mediaUrlOf(item, guest)} showThumbnail={showThumbnail} guest={guest !== null} />;
}
