// The node panel's own line icons; the ones it shares with the rest of the interface come from
// the common set.

import { LineIcon } from "../../icons/icons";

export { CheckIcon, CopyIcon, EyeIcon, PencilIcon, TrashIcon } from "../../icons/icons";

type Props = { size?: number };

export function PinIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M6 2.5h4M7 2.5v4L4.5 9h7L9 6.5v-4M8 9v4.5" />
    </LineIcon>
  );
}

export function ImageIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <rect x="2.5" y="3" width="11" height="10" rx="1" />
      <path d="M2.5 11l3.5-3.5 3 3 2-2 2.5 2.5" />
    </LineIcon>
  );
}

export function FilmIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <rect x="2.5" y="3" width="11" height="10" rx="1" />
      <path d="M5 3v10M11 3v10M2.5 6H5M2.5 10H5M11 6h2.5M11 10h2.5" />
    </LineIcon>
  );
}

export function MusicIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M6 12V3.5l7-1.5V10.5" />
      <circle cx="4.5" cy="12" r="1.5" />
      <circle cx="11.5" cy="10.5" r="1.5" />
    </LineIcon>
  );
}

export function FileLineIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M4 2h5.5L12 4.5V14H4zM9.5 2v2.5H12" />
    </LineIcon>
  );
}

export function ExternalIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M9 2.5h4.5V7M13.5 2.5L7.5 8.5M12 10v3.5H2.5V4H6" />
    </LineIcon>
  );
}

export function ArrowUpIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M8 13V3M4 7l4-4 4 4" />
    </LineIcon>
  );
}

export function ArrowDownIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M8 3v10M4 9l4 4 4-4" />
    </LineIcon>
  );
}

/** The icon of a media type: picture, film, music, or a file for anything else. */
export function MediaTypeIcon({ type, size = 12 }: { type: string; size?: number }) {
  if (type === "image") return <ImageIcon size={size} />;
  if (type === "video") return <FilmIcon size={size} />;
  if (type === "audio") return <MusicIcon size={size} />;
  return <FileLineIcon size={size} />;
}

export function ChevronUpIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M3 10l5-5 5 5" />
    </LineIcon>
  );
}
