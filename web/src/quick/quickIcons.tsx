// The quick dialogs' own line icons; the rest come from the common and the node panel's sets.

import { LineIcon } from "../icons/icons";

type Props = { size?: number };

export function StickyNoteIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M3 2.5h10v7L9.5 13H3zM13 9.5H9.5V13M5.5 5.5h5M5.5 8h3" />
    </LineIcon>
  );
}

export function LightningIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M9 1.5L3.5 9H8l-1 5.5L12.5 7H8z" />
    </LineIcon>
  );
}

export function ScissorsIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <circle cx="4.5" cy="11.5" r="2" />
      <circle cx="11.5" cy="11.5" r="2" />
      <path d="M6 10l6-7.5M10 10L4 2.5" />
    </LineIcon>
  );
}

export function ClipboardIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M5.5 3H3.5v11h9V3h-2M6 2h4v2H6z" />
    </LineIcon>
  );
}

export function SelectAllIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M2.5 5V2.5H5M11 2.5h2.5V5M13.5 11v2.5H11M5 13.5H2.5V11M5.5 8l2 2 3-4" />
    </LineIcon>
  );
}
