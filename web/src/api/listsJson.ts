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
