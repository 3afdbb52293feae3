// Small parts shared by the side panels' fields: the remove button and the on-card box.

import { CloseIcon } from "../icons/icons";

/** A small dim button with a cross: removes a field, or cancels a row. */
export function MutedCloseButton({
  title,
  readOnly,
  onClick,
}: {
  title: string;
  readOnly: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className="icon-btn icon-btn--muted"
      title={title}
      aria-label={title}
      disabled={readOnly}
      onClick={onClick}
    >
      <CloseIcon size={12} />
    </button>
  );
}

export function RemoveFieldButton({ readOnly, onRemove }: { readOnly: boolean; onRemove: () => void }) {
  return <MutedCloseButton title="Remove field" readOnly={readOnly} onClick={onRemove} />;
}

export function OnCardToggle({
  on,
  title,
  readOnly,
  onToggle,
}: {
  on: boolean;
  title: string;
  readOnly: boolean;
  onToggle: () => void;
}) {
  return (
    <label className={on ? "show-on-card-toggle show-on-card-toggle--active" : "show-on-card-toggle"} title={title}>
      <input type="checkbox" checked={on} disabled={readOnly} onChange={onToggle} />
      on card
    </label>
  );
}
