// The name a session dialog opens with: the stored display name, or a suggestion
// when none is stored (or it is blank, or cannot be read).

import { useEffect, useRef, useState, type RefObject } from "react";
import { nativeApi } from "../api/nativeApi";
import { suggestDisplayName } from "./displayName";

/**
 * The name field's value: the given name, or the stored one loaded once (an answer after the dialog
 * closed is dropped).
 */
export function useDisplayName(initial?: string): [string, (name: string) => void] {
  const [name, setName] = useState(initial ?? "");
  const asks = useRef(initial === undefined);
  useEffect(() => {
    if (!asks.current) return;
    let live = true;
    const take = (stored: string) => {
      if (!live) return;
      setName(stored.trim() ? stored : suggestDisplayName());
    };
    nativeApi.getDisplayName().then(take, () => take(""));
    return () => {
      live = false;
    };
  }, []);
  return [name, setName];
}

/** Focuses (and selects) a field 10 ms after the dialog opened. */
export function useOpeningFocus(field: RefObject<HTMLInputElement | null>, select: boolean): void {
  useEffect(() => {
    const timer = setTimeout(() => {
      field.current?.focus();
      if (select) field.current?.select();
    }, 10);
    return () => clearTimeout(timer);
  }, [field, select]);
}
