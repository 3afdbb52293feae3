// The PNG export's picture: the canvas element as shown, without its controls,
// menus and hint, rendered by the image converter loaded on first use.

/** Elements left out of the picture. */
const LEFT_OUT = ["react-flow__controls", "react-flow__minimap", "canvas-context-menu", "canvas-empty"];
/**
 * The drawn layer of the far zoom levels. The converter would embed its bitmap as an image in
 * the picture, which this engine can leave blank the first time; it is drawn into the picture
 * from the live canvas instead.
 */
const DRAWN_LAYER = "compact-layer";

/** Page elements shown over the view, which the drawn layer never covers. */
const OVER_LAYER = ".api-status-badge, .edge-weight-legend";

export function inPicture(node: Node): boolean {
  return !(node instanceof Element && [...LEFT_OUT, DRAWN_LAYER].some((c) => node.classList.contains(c)));
}

/** The bytes of a data URL's Base64 text (after its first comma). */
export function dataUrlBytes(url: string): Uint8Array {
  const text = atob(url.slice(url.indexOf(",") + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function pngBytes(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error("the picture could not be encoded"));
      else blob.arrayBuffer().then((b) => resolve(new Uint8Array(b)), reject);
    }, "image/png"),
  );
}

/**
 * The drawn layers that show, each drawn over the picture where it is on screen, clipped to
 * the canvas library's view. `scale` is picture pixels per screen pixel.
 */
function drawLayers(picture: HTMLCanvasElement, element: HTMLElement, scale: number) {
  const layers = [...element.querySelectorAll<HTMLCanvasElement>("canvas." + DRAWN_LAYER)].filter(
    (c) => c.width > 0 && c.height > 0 && c.getClientRects().length > 0,
  );
  if (layers.length === 0) return;
  const ctx = picture.getContext("2d");
  if (!ctx) return;
  const origin = element.getBoundingClientRect();
  const view = (element.querySelector(".react-flow") ?? element).getBoundingClientRect();
  const at = (r: DOMRect) =>
    [(r.left - origin.left) * scale, (r.top - origin.top) * scale, r.width * scale, r.height * scale] as const;
  ctx.save();
  ctx.beginPath();
  ctx.rect(...at(view));
  // The badges over the view stay above the layer, as on screen.
  for (const over of element.querySelectorAll(OVER_LAYER)) ctx.rect(...at(over.getBoundingClientRect()));
  ctx.clip("evenodd");
  for (const layer of layers) ctx.drawImage(layer, ...at(layer.getBoundingClientRect()));
  ctx.restore();
}

/** The element at its on-screen size times the device pixel ratio, as PNG bytes. */
export async function renderPng(element: HTMLElement): Promise<Uint8Array> {
  const { toCanvas } = await import("html-to-image");
  const picture = await toCanvas(element, {
    backgroundColor: "#171717",
    filter: inPicture,
    pixelRatio: window.devicePixelRatio || 1,
  });
  drawLayers(picture, element, picture.width / element.offsetWidth);
  return pngBytes(picture);
}
