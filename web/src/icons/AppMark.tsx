// The program's mark: three linked nodes in a square, in the current text colour.

export function AppMark({ size = 18 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="currentColor" aria-hidden="true" focusable="false">
      <path d="M5 3a3 3 0 1 1 0 6 3 3 0 0 1 0-6zm14 4a3 3 0 1 1 0 6 3 3 0 0 1 0-6zM8 15a3 3 0 1 1 0 6 3 3 0 0 1 0-6z" />
      <path d="M7.4 6.6l9.3 2.3-.5 1.9-9.3-2.3zM17.2 11.6l-6.8 5-1.2-1.6 6.8-5zM4.3 8.7l2.8 7-1.9.8-2.8-7z" />
    </svg>
  );
}
