// The workspace's keys: the action table's bindings decide which action a press asks
// for; here is what counts as typing into a field.

export { decideKey, type KeyAction, type KeyDecision, type KeyFacts, type KeyPress } from "../intents/actionTable";

/** The element that has the focus takes typed keys. */
export function isTyping(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}
