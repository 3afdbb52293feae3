// The PNG export's picture: the canvas element as shown, without its controls,
// menus and hint, rendered by the image converter loaded on first use.

/** Elements left out of the picture. */
const LEFT_OUT = ["react-flow__controls", "react-flow__minimap", "canvas-context-menu", "canvas-empty"];

export function inPicture(node: Node): boolean {
  return !(node instanceof Element && LEFT_OUT.some((c) => node.classList.contains(c)));
}

/** The bytes of a data URL's Base64 text (after its first comma). */
export function dataUrlBytes(url: string): Uint8Array {
  const text = atob(url.slice(url.indexOf(",") + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/** The element at its on-screen size times the device pixel ratio, as PNG bytes. */
export async function renderPng(element: HTMLElement): Promise<Uint8Array> {
  const { toPng } = await import("html-to-image");
  const url = await toPng(element, {
    backgroundColor: "#171717",
    filter: inPicture,
    pixelRatio: window.devicePixelRatio || 1,
  });
  return dataUrlBytes(url);
}
