// The JSON text of an object of long lists made a share per frame and handed over in pieces, so that no
// single frame writes out or hands over tens of thousands of records (the text of a restore of 10,000 cards and their edges is about 10 MB).

import { afterFrame } from "../util/frameSteps";

/** How long a frame may spend writing records out. */
const SLICE_MS = 40;
/** How many records are written between two looks at the clock. */
const CHECK_EVERY = 64;

/** About how much text one piece of `sentInPieces` holds: a piece handed over costs its frame some milliseconds a megabyte. */
export const PIECE_CHARS = 2 << 20;

/**
 * Writes the records of an object's lists out a share per frame, as `JSON.stringify(piece)` for pieces that
 * each hold every field (each list some of its records, in their order, the first lists' before the later
 * ones'; a field that is no list whole in every piece), about `pieceChars` of text each, and hands each piece
 * to `send` once the next is made (`last` true for the final one), each after the one before has been sent.
 * Rejects with the first failed send's error; no piece is sent after it.
 */
export async function sentInPieces(
  value: object,
  send: (json: string, last: boolean) => Promise<void>,
  pieceChars = PIECE_CHARS,
): Promise<void> {
  const fields = Object.entries(value).filter(([, field]) => field !== undefined);
  const lists = fields.filter(([, field]) => Array.isArray(field)) as [string, unknown[]][];
  const fresh = () => Object.fromEntries(lists.map(([name]) => [name, [] as string[]]));
  let texts = fresh();
  let chars = 0;
  let held: string | null = null;
  let failed = false;
  let sending: Promise<void> = Promise.resolve();
  const hand = (json: string, last: boolean) => {
    sending = sending.then(() => send(json, last));
    sending.catch(() => (failed = true));
  };
  const flush = () => {
    const body = fields.map(([name, field]) =>
      Array.isArray(field)
        ? `${JSON.stringify(name)}:[${texts[name].join(",")}]`
        : `${JSON.stringify(name)}:${JSON.stringify(field)}`,
    );
    if (held !== null) hand(held, false);
    held = `{${body.join(",")}}`;
    texts = fresh();
    chars = 0;
  };
  let until = performance.now() + SLICE_MS;
  let count = 0;
  for (const [name, list] of lists)
    for (const item of list) {
      const text = JSON.stringify(item ?? null);
      texts[name].push(text);
      chars += text.length + 1;
      if (chars >= pieceChars) flush();
      if (++count % CHECK_EVERY === 0 && performance.now() > until) {
        await afterFrame();
        if (failed) return sending;
        until = performance.now() + SLICE_MS;
      }
    }
  if (chars > 0 || held === null) flush();
  hand(held as unknown as string, true);
  return sending;
}
