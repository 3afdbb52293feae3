// The JSON text of an object of long lists made a share per frame, so that no single frame writes out
// tens of thousands of records (the text of a restore of 10,000 cards and their edges is about 10 MB).

import { afterFrame } from "../util/frameSteps";

/** How long a frame may spend writing records out. */
const SLICE_MS = 40;
/** How many records are written between two looks at the clock. */
const CHECK_EVERY = 64;

/** JSON.stringify({ [key]: value }), with each list among the value's fields written out a share per frame. */
export async function listsJson(key: string, value: object): Promise<string> {
  let until = performance.now() + SLICE_MS;
  const fields: string[] = [];
  for (const [name, field] of Object.entries(value)) {
    if (field === undefined) continue;
    if (!Array.isArray(field)) {
      fields.push(`${JSON.stringify(name)}:${JSON.stringify(field)}`);
      continue;
    }
    const items = new Array<string>(field.length);
    for (let i = 0; i < field.length; i++) {
      items[i] = JSON.stringify(field[i] ?? null);
      if (i % CHECK_EVERY === CHECK_EVERY - 1 && performance.now() > until) {
        await afterFrame();
        until = performance.now() + SLICE_MS;
      }
    }
    fields.push(`${JSON.stringify(name)}:[${items.join(",")}]`);
  }
  return `{${JSON.stringify(key)}:{${fields.join(",")}}}`;
}

/** About how much text one piece of `sentInPieces` holds: a piece handed over costs its frame some milliseconds a megabyte. */
export const PIECE_CHARS = 3 << 20;

/**
 * Writes the records of an object of lists out a share per frame, as `JSON.stringify({ [key]: piece })` for pieces
 * that each hold every field (the lists' records in their order, each piece some of them, the first lists'
 * before the later ones'), about `pieceChars` of text each, and hands each piece to `send` once it is made,
 * each after the one before has been sent. Rejects with the first failed send's error; no piece is sent after it.
 */
export async function sentInPieces<V extends { [F in keyof V]: readonly unknown[] }>(
  key: string,
  value: V,
  send: (json: string, piece: { [F in keyof V]: V[F][number][] }) => Promise<void>,
  pieceChars = PIECE_CHARS,
): Promise<void> {
  type Piece = { [F in keyof V]: V[F][number][] };
  const names = Object.keys(value) as (keyof V & string)[];
  const empty = () => Object.fromEntries(names.map((n) => [n, []])) as unknown as Piece;
  let texts: Record<string, string[]> = Object.fromEntries(names.map((n) => [n, []]));
  let piece = empty();
  let chars = 0;
  let pieces = 0;
  let failed = false;
  let sending: Promise<void> = Promise.resolve();
  const flush = () => {
    const body = names.map((n) => `${JSON.stringify(n)}:[${texts[n].join(",")}]`).join(",");
    const json = `{${JSON.stringify(key)}:{${body}}}`;
    const made = piece;
    sending = sending.then(() => send(json, made));
    sending.catch(() => (failed = true));
    texts = Object.fromEntries(names.map((n) => [n, []]));
    piece = empty();
    chars = 0;
    pieces++;
  };
  let until = performance.now() + SLICE_MS;
  let count = 0;
  for (const name of names)
    for (const item of value[name] as readonly V[typeof name][number][]) {
      const text = JSON.stringify(item ?? null);
      texts[name].push(text);
      piece[name].push(item);
      chars += text.length + 1;
      if (chars >= pieceChars) flush();
      if (++count % CHECK_EVERY === 0 && performance.now() > until) {
        await afterFrame();
        if (failed) return sending;
        until = performance.now() + SLICE_MS;
      }
    }
  if (chars > 0 || pieces === 0) flush();
  return sending;
}
