// Fast button lookups for component tests: by the aria-label, else the text.
// (Role queries walk the accessibility tree on every call and are slow on a busy machine.)

function nameOf(button: HTMLButtonElement): string {
  return button.getAttribute("aria-label") ?? button.textContent ?? "";
}

export function buttons(container: ParentNode = document): HTMLButtonElement[] {
  return Array.from(container.querySelectorAll("button"));
}

/** The one button with this name; throws when there is none or more than one. */
export function button(name: string, container: ParentNode = document): HTMLButtonElement {
  const found = buttons(container).filter((b) => nameOf(b) === name);
  if (found.length !== 1) throw new Error(`${found.length} buttons named ${JSON.stringify(name)}`);
  return found[0];
}

export function hasButton(name: string, container: ParentNode = document): boolean {
  return buttons(container).some((b) => nameOf(b) === name);
}

export function buttonNames(container: ParentNode = document): string[] {
  return buttons(container).map(nameOf);
}
