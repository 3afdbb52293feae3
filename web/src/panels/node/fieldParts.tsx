// Small parts shared by the panel's fields: the remove button and the on-card box.

import { CloseIcon } from "../../icons/icons";

export function RemoveFieldButton({ readOnly, onRemove }: { readOnly: boolean; onRemove: () => void }) {
  return (
    <button
      type="button"
      className="icon-btn icon-btn--muted"
      title="Remove field"
      aria-label="Remove field"
      disabled={readOnly}
      onClick={onRemove}
    >
      <CloseIcon size={12} />
    </button>
  );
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
