// The interface's line icons, drawn in the current text colour and hidden from
// assistive technology (the buttons that hold them carry the names).

import type { ReactNode } from "react";

interface IconProps {
  size?: number;
}

export function LineIcon({ size = 14, children }: IconProps & { children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export function CloseIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M4 4l8 8M12 4l-8 8" />
    </LineIcon>
  );
}

export function PlusIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M8 3v10M3 8h10" />
    </LineIcon>
  );
}

export function ChevronLeftIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M10 3L5 8l5 5" />
    </LineIcon>
  );
}

export function ChevronRightIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M6 3l5 5-5 5" />
    </LineIcon>
  );
}

export function ChevronDownIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 6l5 5 5-5" />
    </LineIcon>
  );
}

export function BookmarkIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M4 2h8v12l-4-3-4 3z" />
    </LineIcon>
  );
}

export function SearchIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="7" cy="7" r="4.5" />
      <path d="M10.5 10.5L14 14" />
    </LineIcon>
  );
}

export function MinusIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 8h10" />
    </LineIcon>
  );
}

export function LockIcon({ open = false, ...props }: IconProps & { open?: boolean }) {
  return (
    <LineIcon {...props}>
      <rect x="3.5" y="7" width="9" height="6.5" rx="1" />
      <path d={open ? "M5.5 7V5a2.5 2.5 0 0 1 4.9-.7" : "M5.5 7V5a2.5 2.5 0 0 1 5 0v2"} />
    </LineIcon>
  );
}

export function LinkIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M7 9a2.5 2.5 0 0 0 3.5 0l2-2a2.5 2.5 0 0 0-3.5-3.5l-.5.5M9 7a2.5 2.5 0 0 0-3.5 0l-2 2A2.5 2.5 0 0 0 7 12.5l.5-.5" />
    </LineIcon>
  );
}

export function NetworkIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="3.5" cy="8" r="1.8" />
      <circle cx="12.5" cy="3.5" r="1.8" />
      <circle cx="12.5" cy="12.5" r="1.8" />
      <path d="M5.1 7.2l5.8-2.9M5.1 8.8l5.8 2.9" />
    </LineIcon>
  );
}

export function ArrowRightIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 8h10M9 4l4 4-4 4" />
    </LineIcon>
  );
}

export function ArrowLeftIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M13 8H3M7 4L3 8l4 4" />
    </LineIcon>
  );
}

export function PencilIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M10.5 2.5l3 3L6 13H3v-3z" />
    </LineIcon>
  );
}

export function CopyIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <rect x="5.5" y="5.5" width="8" height="8" rx="1" />
      <path d="M10.5 3.5V3a.5.5 0 0 0-.5-.5H3a.5.5 0 0 0-.5.5v7a.5.5 0 0 0 .5.5h.5" />
    </LineIcon>
  );
}

export function TrashIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M2.5 4h11M6 4V2.5h4V4M4 4l.7 9.5h6.6L12 4" />
    </LineIcon>
  );
}

export function CheckIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 8.5l3 3 7-7" />
    </LineIcon>
  );
}

export function DropletsIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M5.5 2.5S2.5 6 2.5 8a3 3 0 0 0 6 0c0-2-3-5.5-3-5.5zM11 6.5s-2.5 3-2.5 4.5a2.5 2.5 0 0 0 5 0c0-1.5-2.5-4.5-2.5-4.5z" />
    </LineIcon>
  );
}

export function PaletteIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M8 2a6 6 0 0 0 0 12c1 0 1.5-.7 1.1-1.5-.5-.9.1-2 1.2-2H12a2 2 0 0 0 2-2A6 6 0 0 0 8 2z" />
      <circle cx="5" cy="7" r=".8" />
      <circle cx="8" cy="4.8" r=".8" />
      <circle cx="11" cy="7" r=".8" />
    </LineIcon>
  );
}

export function WeightIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="8" cy="4" r="1.5" />
      <path d="M4.5 6.5h7l1.5 7h-10z" />
    </LineIcon>
  );
}

export function EyeIcon({ off = false, ...props }: IconProps & { off?: boolean }) {
  return (
    <LineIcon {...props}>
      <path d="M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z" />
      <circle cx="8" cy="8" r="2" />
      {off && <path d="M2.5 2.5l11 11" />}
    </LineIcon>
  );
}

export function RefreshIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M13 8a5 5 0 1 1-1.5-3.6M13 2.5v2.5h-2.5" />
    </LineIcon>
  );
}

export function TimelineIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M1.5 8h13" />
      <circle cx="4" cy="8" r="1.5" />
      <circle cx="9" cy="8" r="1.5" />
      <path d="M12.5 5.5v5" />
    </LineIcon>
  );
}

export function ListIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M6 4h7.5M6 8h7.5M6 12h7.5M2.5 4h.5M2.5 8h.5M2.5 12h.5" />
    </LineIcon>
  );
}

export function PinIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M6 2.5h4M7 2.5v4L4.5 9h7L9 6.5v-4M8 9v4.5" />
    </LineIcon>
  );
}

export function ImageIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <rect x="2.5" y="3" width="11" height="10" rx="1" />
      <path d="M2.5 11l3.5-3.5 3 3 2-2 2.5 2.5" />
    </LineIcon>
  );
}

export function FilmIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <rect x="2.5" y="3" width="11" height="10" rx="1" />
      <path d="M5 3v10M11 3v10M2.5 6H5M2.5 10H5M11 6h2.5M11 10h2.5" />
    </LineIcon>
  );
}

export function MusicIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M6 12V3.5l7-1.5V10.5" />
      <circle cx="4.5" cy="12" r="1.5" />
      <circle cx="11.5" cy="10.5" r="1.5" />
    </LineIcon>
  );
}

export function FileLineIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M4 2h5.5L12 4.5V14H4zM9.5 2v2.5H12" />
    </LineIcon>
  );
}

export function ExternalIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M9 2.5h4.5V7M13.5 2.5L7.5 8.5M12 10v3.5H2.5V4H6" />
    </LineIcon>
  );
}

export function ArrowUpIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M8 13V3M4 7l4-4 4 4" />
    </LineIcon>
  );
}

export function ArrowDownIcon(props: IconProps) {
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

export function ChevronUpIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 10l5-5 5 5" />
    </LineIcon>
  );
}

export function StickyNoteIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 2.5h10v7L9.5 13H3zM13 9.5H9.5V13M5.5 5.5h5M5.5 8h3" />
    </LineIcon>
  );
}

export function LightningIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M9 1.5L3.5 9H8l-1 5.5L12.5 7H8z" />
    </LineIcon>
  );
}

export function ScissorsIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="4.5" cy="11.5" r="2" />
      <circle cx="11.5" cy="11.5" r="2" />
      <path d="M6 10l6-7.5M10 10L4 2.5" />
    </LineIcon>
  );
}

export function ClipboardIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M5.5 3H3.5v11h9V3h-2M6 2h4v2H6z" />
    </LineIcon>
  );
}

export function SelectAllIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M2.5 5V2.5H5M11 2.5h2.5V5M13.5 11v2.5H11M5 13.5H2.5V11M5.5 8l2 2 3-4" />
    </LineIcon>
  );
}

/** Two opposite arrows: the connection panel's flip button. */
export function FlipIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M2.5 5.5h10M10 3l2.5 2.5L10 8M13.5 10.5h-10M6 8l-2.5 2.5L6 13" />
    </LineIcon>
  );
}
