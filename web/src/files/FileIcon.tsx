// The icon of a file card, chosen by the file's extension.

import { fileIconKind, type FileIconKind } from "./fileKinds";

const PATHS: Record<FileIconKind, string> = {
  image: "M3 3h18v18H3zM5 17l4-5 3 4 2-3 5 4M8.5 8.5a1.5 1.5 0 1 0 0 .01",
  document: "M6 2h8l5 5v15H6zM14 2v5h5M9 12h7M9 16h7",
  spreadsheet: "M4 3h16v18H4zM4 9h16M4 15h16M10 3v18",
  presentation: "M3 4h18v12H3zM12 16v4M8 20h8M7 12l3-3 3 2 4-4",
  archive: "M5 3h14v18H5zM12 3v2M12 7v2M12 11v2M10 15h4v4h-4z",
  file: "M6 2h8l5 5v15H6zM14 2v5h5",
};

export function FileIcon({ name, size = 16 }: { name: string; size?: number }) {
  const kind = fileIconKind(name);
  return (
    <svg
      className={`file-icon file-icon--${kind}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.6"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d={PATHS[kind]} />
    </svg>
  );
}
