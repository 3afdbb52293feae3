// The node panel's own line icons.

import { LineIcon } from "../../icons/icons";

type Props = { size?: number };

export function TrashIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.7 8.5h5.6l.7-8.5" />
    </LineIcon>
  );
}

export function CopyIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <rect x="5.5" y="5.5" width="7.5" height="7.5" rx="1" />
      <path d="M10.5 5.5V3H3v7.5h2.5" />
    </LineIcon>
  );
}

export function CheckIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M3 8.5l3.2 3L13 4.5" />
    </LineIcon>
  );
}

export function PinIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M6 2.5h4M7 2.5v4L4.5 9h7L9 6.5v-4M8 9v4.5" />
    </LineIcon>
  );
}

export function SpinnerIcon(props: Props) {
  return (
    <LineIcon {...props}>
      <path d="M8 2.5a5.5 5.5 0 1 1-5.5 5.5" />
    </LineIcon>
  );
}
