// Two opposite arrows: the connection panel's flip button.

import { LineIcon } from "../../icons/icons";

export function FlipIcon(props: { size?: number }) {
  return (
    <LineIcon {...props}>
      <path d="M2.5 5.5h10M10 3l2.5 2.5L10 8M13.5 10.5h-10M6 8l-2.5 2.5L6 13" />
    </LineIcon>
  );
}
