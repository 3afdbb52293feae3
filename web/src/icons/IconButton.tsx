// A small button that shows only an icon; its label is both tooltip and accessible name.

import type { ReactNode } from "react";

export function IconButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className="icon-btn" title={label} aria-label={label} onClick={onClick}>
      {children}
    </button>
  );
}
