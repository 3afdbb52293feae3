// What a file path or link is, by its extension: media kind, preview kind, card
// badge and icon, and its display name.

const set = (list: string) => new Set(list.split(" "));

const MEDIA_IMAGE = set("jpg jpeg jfif png gif webp bmp svg avif ico heic heif");
const MEDIA_VIDEO = set("mp4 m4v webm mov mkv avi ogv 3gp 3g2 m2ts mts wmv flv mpg mpeg");
const MEDIA_AUDIO = set("mp3 wav m4a aac flac opus weba oga ogg wma aiff aif mid midi");
const PREVIEW_IMAGE = set("png jpg jpeg jfif gif webp bmp svg avif ico");
const PREVIEW_TEXT = set(
  "txt text md markdown mdx rst log csv tsv json jsonc xml yaml yml toml ini cfg conf env js jsx mjs cjs ts tsx " +
    "py rb rs go java kt c h hpp cpp cc cs php swift sh bash zsh ps1 sql html htm css scss sass less vue svelte tex r",
);
const OFFICE_THUMBNAIL = set("docx docm pptx pptm xlsx xlsm");
const OFFICE_OLD = set("doc ppt xls");
const MARKDOWN = set("md markdown mdx");
const DOCUMENT_ICON = set("pdf docx docm doc");
const SPREADSHEET_ICON = set("xlsx xlsm xls csv tsv");
const PRESENTATION_ICON = set("pptx pptm ppt");
const ARCHIVE_ICON = set("zip rar 7z tar gz bz2 xz");

export type MediaKind = "image" | "video" | "audio";
export type PreviewKind = "image" | "pdf" | "text" | "office" | "other";
export type FileIconKind = "image" | "document" | "spreadsheet" | "presentation" | "archive" | "file";

/** The last segment of a path or link, after cutting its query or fragment. */
function lastSegment(pathOrLink: string): string {
  const cut = pathOrLink.search(/[?#]/);
  const text = cut < 0 ? pathOrLink : pathOrLink.slice(0, cut);
  const slash = Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\"));
  return text.slice(slash + 1);
}

/** The extension as written; none for a dot-file name or a name without a dot. */
export function fileExtension(pathOrLink: string): string {
  const segment = lastSegment(pathOrLink);
  const dot = segment.lastIndexOf(".");
  return dot <= 0 ? "" : segment.slice(dot + 1);
}

const lower = (name: string) => fileExtension(name).toLowerCase();

/** The display name: the last segment, percent-decoded where that is valid UTF-8. */
export function fileNameOf(pathOrLink: string): string {
  const segment = lastSegment(pathOrLink);
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function mediaKindOf(pathOrLink: string): MediaKind | null {
  const ext = lower(pathOrLink).replace(/^\./, "");
  if (MEDIA_IMAGE.has(ext)) return "image";
  if (MEDIA_VIDEO.has(ext)) return "video";
  if (MEDIA_AUDIO.has(ext)) return "audio";
  return null;
}

export function previewKindOf(name: string): PreviewKind {
  const ext = lower(name);
  if (PREVIEW_IMAGE.has(ext)) return "image";
  if (ext === "pdf") return "pdf";
  if (PREVIEW_TEXT.has(ext)) return "text";
  if (OFFICE_THUMBNAIL.has(ext) || OFFICE_OLD.has(ext)) return "office";
  return "other";
}

/** Office files whose first-page picture the native side can extract. */
export function hasOfficeThumbnail(name: string): boolean {
  return OFFICE_THUMBNAIL.has(lower(name));
}

export function isMarkdownFile(name: string): boolean {
  return MARKDOWN.has(lower(name));
}

export function fileBadge(name: string): string {
  const ext = fileExtension(name);
  return ext === "" ? "FILE" : ext.toUpperCase().slice(0, 5);
}

/** The icon a file card shows; the order of the tests decides (csv is a spreadsheet). */
export function fileIconKind(name: string): FileIconKind {
  const ext = lower(name);
  if (PREVIEW_IMAGE.has(ext)) return "image";
  if (DOCUMENT_ICON.has(ext)) return "document";
  if (SPREADSHEET_ICON.has(ext)) return "spreadsheet";
  if (PRESENTATION_ICON.has(ext)) return "presentation";
  if (ARCHIVE_ICON.has(ext)) return "archive";
  if (PREVIEW_TEXT.has(ext)) return "document";
  return "file";
}
