// The first page of a PDF as a PNG picture. The renderer and its worker load on
// first need, each as an asset of its own.

type PdfJs = typeof import("pdfjs-dist");

/** The renderer and the one worker that every preview shares. */
interface Renderer {
  lib: PdfJs;
  worker: InstanceType<PdfJs["PDFWorker"]>;
}

let loading: Promise<Renderer> | null = null;

function loadPdfJs(): Promise<Renderer> {
  loading ??= Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]).then(
    ([lib, worker]) => {
      lib.GlobalWorkerOptions.workerSrc = worker.default;
      return { lib, worker: new lib.PDFWorker() };
    },
    (err: unknown) => {
      loading = null;
      throw err;
    },
  );
  return loading;
}

const MAX_WIDTH = 600;
const MAX_SCALE = 2;

/** The scale of the thumbnail: 600 px wide at most, never above 2. */
export function pdfScale(widthAtScale1: number): number {
  return Math.min(MAX_SCALE, MAX_WIDTH / widthAtScale1);
}

/** The drawing surface of a scaled page: its size rounded up. */
export function surfaceSize(width: number, height: number): { width: number; height: number } {
  return { width: Math.ceil(width), height: Math.ceil(height) };
}

/** Renders page 1 of the document (bytes, which the renderer takes over, or an address). */
export async function renderPdfThumbnail(source: { data: Uint8Array } | { url: string }): Promise<string> {
  const { lib, worker } = await loadPdfJs();
  // Destroying the task releases the document; the shared worker stays.
  const task = lib.getDocument({ ...source, worker });
  try {
    const doc = await task.promise;
    const page = await doc.getPage(1);
    const viewport = page.getViewport({ scale: pdfScale(page.getViewport({ scale: 1 }).width) });
    const canvas = document.createElement("canvas");
    const size = surfaceSize(viewport.width, viewport.height);
    canvas.width = size.width;
    canvas.height = size.height;
    await page.render({ canvas, viewport }).promise;
    return canvas.toDataURL("image/png");
  } finally {
    await task.destroy();
  }
}
